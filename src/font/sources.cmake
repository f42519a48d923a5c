list(APPEND MORVA_WIN_SOURCES
  font/font_entries.cpp
)
