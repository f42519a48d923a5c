list(APPEND MORVA_PURE_SOURCES
  graphics/draw_state.cpp
  graphics/rect.cpp
)
list(APPEND MORVA_WIN_SOURCES
  graphics/graphics_service.cpp
  graphics/win_records_check.cpp
)
