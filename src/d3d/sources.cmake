list(APPEND MORVA_PURE_SOURCES
  d3d/d3d_batch.cpp
  d3d/d3d_blend.cpp
  d3d/d3d_blend_tables.cpp
  d3d/d3d_box.cpp
  d3d/d3d_device.cpp
  d3d/d3d_tiles.cpp
  d3d/d3d_graph_draw.cpp
  d3d/d3d_graph_draw_quad.cpp
  d3d/d3d_scene.cpp
  d3d/d3d_state.cpp
  d3d/d3d_texture_edges.cpp
  d3d/d3d_texture_format.cpp
)
list(APPEND MORVA_WIN_SOURCES
  d3d/d3d_capture.cpp
  d3d/d3d_calls_com.cpp
  d3d/d3d_graph_formats.cpp
  d3d/d3d_graph_draw_link.cpp
  d3d/d3d_tile_link.cpp
  d3d/d3d_tile_graph.cpp
  d3d/d3d_movie_frames.cpp
  d3d/d3d_records_check.cpp
  d3d/d3d_renderer.cpp
  d3d/d3d_start.cpp
  d3d/d3d_targets.cpp
  d3d/d3d_text.cpp
)
list(APPEND MORVA_HOST_SOURCES
  d3d/host/d3d_host.cpp
)
