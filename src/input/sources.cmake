list(APPEND MORVA_PURE_SOURCES
  input/input_service.cpp
)
