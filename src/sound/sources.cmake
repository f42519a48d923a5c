list(APPEND MORVA_PURE_SOURCES
  sound/sound_buffers.cpp
  sound/sound_decoder.cpp
  sound/sound_handle.cpp
  sound/sound_service.cpp
  sound/sound_state.cpp
  sound/stream_sound.cpp
  sound/voice_buffer.cpp
  sound/voice_mixer.cpp
  sound/wave_image.cpp
  sound/wave_pcm_decoder.cpp
)
list(APPEND MORVA_WIN_SOURCES
  sound/sound_device.cpp
  sound/sound_platform.cpp
  sound/sound_seam.cpp
)
list(APPEND MORVA_HOST_SOURCES
  sound/host/sound_platform_host.cpp
)
list(APPEND MORVA_WIN_LIBS dsound dxguid ole32 uuid)
