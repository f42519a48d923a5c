list(APPEND MORVA_PURE_SOURCES
  memimg/blend_tables.cpp
  memimg/box_fill.cpp
  memimg/memimg.cpp
  memimg/memimg_copy.cpp
  memimg/pixel_rules.cpp
)
