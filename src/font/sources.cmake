list(APPEND MORVA_PURE_SOURCES
  font/edged_cells.cpp
  font/font_state.cpp
  font/glyph_render.cpp
  font/glyph_writers.cpp
  font/soft_text.cpp
  font/soft_text_avx2.cpp
  font/soft_text_kernels.cpp
  font/text_cache.cpp
  font/text_draw.cpp
  font/text_texture.cpp
  font/text_blend.cpp
  font/text_work.cpp
)
list(APPEND MORVA_WIN_SOURCES
  font/draw_text.cpp
  font/font_create.cpp
  font/font_entries.cpp
  font/font_calls.cpp
  font/font_platform.cpp
  font/text_cache_graph.cpp
  font/text_surfaces.cpp
  font/text_twins.cpp
)
list(APPEND MORVA_HOST_SOURCES
  font/host/font_platform_host.cpp
)
list(APPEND MORVA_WIN_LIBS gdi32)
