list(APPEND MORVA_PURE_SOURCES
  image/convert_avx2.cpp
  image/convert_blt.cpp
  image/convert_general.cpp
  image/convert_mmx.cpp
  image/convert_or_alpha.cpp
  image/convert_pairs.cpp
  image/graph_image.cpp
  image/pixel_format.cpp
  image/image_loader.cpp
  image/loader_stream.cpp
  image/bmp_loader.cpp
  image/bgra_loader.cpp
  image/tga_loader.cpp
  image/dds_loader.cpp
  image/png_loader.cpp
  image/jpeg_loader.cpp
  image/dib.cpp
)
list(APPEND MORVA_WIN_SOURCES
  image/dd_records_check.cpp
  image/image_gdi.cpp
  image/bmp_gdi.cpp
  image/dib_graph.cpp
)
list(APPEND MORVA_HOST_SOURCES
  image/host/bmp_gdi_host.cpp
)
# libpng (with zlib) and libjpeg: cross-built for the target, Debian's natively.
list(APPEND MORVA_WIN_LIBS dep::png dep::jpeg)
if(NOT WIN32)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  list(APPEND MORVA_HOST_LIBS PNG::PNG JPEG::JPEG)
endif()
