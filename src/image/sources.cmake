list(APPEND MORVA_PURE_SOURCES
  image/convert_avx2.cpp
  image/convert_blt.cpp
  image/convert_general.cpp
  image/convert_mmx.cpp
  image/convert_or_alpha.cpp
  image/convert_pairs.cpp
  image/graph_image.cpp
  image/pixel_format.cpp
)
list(APPEND MORVA_WIN_SOURCES
  image/dd_records_check.cpp
  image/image_graph.cpp
)
