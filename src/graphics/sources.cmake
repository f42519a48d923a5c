list(APPEND MORVA_PURE_SOURCES
  graphics/blend_graph_table.cpp
  graphics/default_palette.cpp
  graphics/draw_geometry.cpp
  graphics/draw_state.cpp
)
list(APPEND MORVA_WIN_SOURCES
  graphics/dd_backend.cpp
  graphics/dd_capture.cpp
  graphics/dd_draw.cpp
  graphics/dd_graph.cpp
  graphics/dd_renderer.cpp
  graphics/dd_calls_win.cpp
  graphics/dd_text.cpp
  graphics/dd_triangle.cpp
  graphics/directdraw_device.cpp
  graphics/display_mode.cpp
  graphics/display_timing.cpp
  graphics/draw_ops.cpp
  graphics/draw_polygon.cpp
  graphics/draw_screen.cpp
  graphics/draw_setters.cpp
  graphics/filled_box.cpp
  graphics/graph_table.cpp
  graphics/graph_transfer.cpp
  graphics/graphics_start.cpp
  graphics/image_graph.cpp
  graphics/mask_screen.cpp
  graphics/present.cpp
  graphics/screen_state.cpp
  graphics/screen_surfaces.cpp
  graphics/soft_bridge.cpp
  graphics/surface2d.cpp
  graphics/surface2d_write.cpp
  graphics/surface_data.cpp
  graphics/win_records_check.cpp
)
list(APPEND MORVA_WIN_LIBS ddraw dxguid ole32 uuid gdi32)
