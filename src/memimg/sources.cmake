list(APPEND MORVA_PURE_SOURCES
  memimg/blend_tables.cpp
  memimg/blit.cpp
  memimg/blit_decision.cpp
  memimg/blit_kernels.cpp
  memimg/blit_setup.cpp
  memimg/box_fill.cpp
  memimg/row_stores.cpp
  memimg/memimg.cpp
  memimg/memimg_copy.cpp
  memimg/pixel_rules.cpp
  memimg/run_codes.cpp
  memimg/store_image.cpp
  memimg/stretch.cpp
  memimg/stretch_kernels.cpp
)
