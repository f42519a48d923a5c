list(APPEND MORVA_PURE_SOURCES
  image/pixel_format.cpp
)
list(APPEND MORVA_WIN_SOURCES
  image/dd_records_check.cpp
)
