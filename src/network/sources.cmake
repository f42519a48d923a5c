list(APPEND MORVA_PURE_SOURCES
  network/http_slots.cpp
  network/http_steps.cpp
  network/http_text.cpp
  network/http_url.cpp
  network/network_connect.cpp
  network/network_events.cpp
  network/network_framing.cpp
  network/network_state.cpp
  network/network_transfer.cpp
  network/ring_buffer.cpp
)
list(APPEND MORVA_WIN_SOURCES
  network/network_calls_win.cpp
  network/network_window.cpp
)
list(APPEND MORVA_WIN_LIBS wsock32)
list(APPEND MORVA_HOST_SOURCES
  network/host/network_calls_host.cpp
)
