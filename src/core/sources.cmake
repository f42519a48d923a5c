list(APPEND MORVA_PURE_SOURCES
  core/address_handle.cpp
  core/core_state.cpp
  core/cpu.cpp
  core/handle.cpp
  core/kernel_settings.cpp
  core/log_format.cpp
  core/random.cpp
  core/rect.cpp
  core/routines.cpp
  core/size_check.cpp
)
list(APPEND MORVA_WIN_SOURCES
  core/clock.cpp
  core/core_calls_win.cpp
  core/debug_output.cpp
  core/fatal_error.cpp
  core/api.cpp
  core/library.cpp
  core/lock.cpp
  core/log.cpp
  core/memory.cpp
  core/system_report.cpp
)
list(APPEND MORVA_WIN_LIBS winmm)
list(APPEND MORVA_HOST_SOURCES
  core/host/core_calls_host.cpp
  core/host/fatal_error_host.cpp
  core/host/log_host.cpp
  core/host/memory_host.cpp
)
