list(APPEND MORVA_PURE_SOURCES
  movie/theora_clock.cpp
  movie/theora_convert.cpp
  movie/theora_convert_avx2.cpp
  movie/theora_player.cpp
  movie/theora_scan.cpp
  movie/theora_thread.cpp
)
# The AVX2 form of the block conversion, run only where the processor has it;
# set in each directory that builds these sources (the library, the fuzz target).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|x86_64|AMD64|i.86)$")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/movie/theora_convert_avx2.cpp PROPERTIES COMPILE_OPTIONS -mavx2)
endif()
list(APPEND MORVA_WIN_SOURCES
  movie/directshow_movie.cpp
  movie/movie_calls_win.cpp
  movie/movie_control.cpp
  movie/movie_handle.cpp
  movie/movie_seam.cpp
  movie/theora_platform_win.cpp
)
list(APPEND MORVA_HOST_SOURCES
  movie/host/theora_platform_host.cpp
)
list(APPEND MORVA_WIN_LIBS dep::theora strmiids amstrmid uuid ole32 dxguid)
if(NOT WIN32)
  find_library(MORVA_THEORA theora REQUIRED)
  list(APPEND MORVA_HOST_LIBS ${MORVA_THEORA})
endif()
