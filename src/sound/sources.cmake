list(APPEND MORVA_PURE_SOURCES
  sound/acm_decoder.cpp
  sound/mpeg_audio.cpp
  sound/ogg_reader.cpp
  sound/sound_buffers.cpp
  sound/sound_decoder.cpp
  sound/sound_handle.cpp
  sound/sound_state.cpp
  sound/stream_sound.cpp
  sound/voice_buffer.cpp
  sound/voice_mixer.cpp
  sound/wave_image.cpp
  sound/wave_pcm_decoder.cpp
)
list(APPEND MORVA_WIN_SOURCES
  sound/acm_win.cpp
  sound/music_handle.cpp
  sound/sound_calls_win.cpp
  sound/sound_device.cpp
  sound/sound_platform.cpp
)
list(APPEND MORVA_HOST_SOURCES
  sound/host/acm_host.cpp
  sound/host/sound_platform_host.cpp
)
list(APPEND MORVA_WIN_LIBS dsound dxguid ole32 uuid msacm32 winmm dep::vorbisfile)
# The native build decodes Ogg Vorbis with Debian's libvorbisfile.
if(NOT WIN32)
  find_library(MORVA_VORBISFILE vorbisfile REQUIRED)
  find_library(MORVA_VORBIS vorbis REQUIRED)
  find_library(MORVA_OGG ogg REQUIRED)
  list(APPEND MORVA_HOST_LIBS ${MORVA_VORBISFILE} ${MORVA_VORBIS} ${MORVA_OGG})
endif()
