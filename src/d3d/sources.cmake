list(APPEND MORVA_PURE_SOURCES
  d3d/d3d_entries.cpp
  d3d/d3d_service.cpp
)
