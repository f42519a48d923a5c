list(APPEND MORVA_WIN_SOURCES
  graphics/graphics_service.cpp
)
