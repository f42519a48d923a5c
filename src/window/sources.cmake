list(APPEND MORVA_WIN_SOURCES
  window/system_state.cpp
)
