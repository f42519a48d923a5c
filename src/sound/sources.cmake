list(APPEND MORVA_WIN_SOURCES
  sound/sound_service.cpp
)
