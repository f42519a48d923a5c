list(APPEND MORVA_WIN_SOURCES
  network/network_service.cpp
)
