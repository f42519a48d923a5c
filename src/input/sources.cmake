list(APPEND MORVA_WIN_SOURCES
  input/input_activation.cpp
  input/input_calls_win.cpp
  input/input_devices.cpp
  input/input_state.cpp
  input/joypads.cpp
)
# libdinput only for its data formats (the objects come from COM); libdxguid
# for the GUIDs.
list(APPEND MORVA_WIN_LIBS dinput dxguid ole32 winmm)
