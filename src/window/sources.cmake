list(APPEND MORVA_WIN_SOURCES
  window/char_input.cpp
  window/window_calls.cpp
  window/main_window.cpp
  window/menu_cursor.cpp
  window/message_step.cpp
  window/restore_steps.cpp
  window/screen_log.cpp
  window/step_trace.cpp
  window/system_state.cpp
  window/window_mode.cpp
  window/window_proc.cpp
  window/window_view.cpp
)
list(APPEND MORVA_WIN_LIBS winmm shell32 imm32 ole32 comctl32)
list(APPEND MORVA_PURE_SOURCES
  window/key_input_edit.cpp
  window/region_mask.cpp
)
