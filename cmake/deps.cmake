# The dependencies of a Windows build: Debian's mingw zlib, and the static
# libraries that scripts/setup cross-builds from Debian's source packages into
# MORVA_CACHE/deps-<arch> (the benchmark peers into peers-<arch>), with the
# same default for MORVA_CACHE as scripts/env.sh.
if(DEFINED ENV{MORVA_CACHE})
  set(cache_default "$ENV{MORVA_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(cache_default "$ENV{XDG_CACHE_HOME}/morva")
else()
  set(cache_default "$ENV{HOME}/.cache/morva")
endif()
set(MORVA_DEPS "${cache_default}/deps-${MORVA_ARCH}" CACHE PATH "Prefix of the cross-built dependencies")
set(MORVA_PEERS "${cache_default}/peers-${MORVA_ARCH}" CACHE PATH "Prefix of the cross-built benchmark peers")
if(NOT EXISTS "${MORVA_DEPS}/lib/libpng.a")
  message(FATAL_ERROR "No cross-built dependencies in '${MORVA_DEPS}': run scripts/setup")
endif()

function(morva_import_from name file include)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${file}" INTERFACE_INCLUDE_DIRECTORIES "${include}")
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
function(morva_import name file)
  morva_import_from(${name} ${file} "${MORVA_DEPS}/include" ${ARGN})
endfunction()

morva_import(dep::zlib /usr/${MORVA_TRIPLE}/lib/libz.a)
morva_import(dep::png ${MORVA_DEPS}/lib/libpng16.a dep::zlib)
morva_import(dep::jpeg ${MORVA_DEPS}/lib/libjpeg.a)
morva_import(dep::ogg ${MORVA_DEPS}/lib/libogg.a)
morva_import(dep::vorbis ${MORVA_DEPS}/lib/libvorbis.a dep::ogg)
morva_import(dep::vorbisfile ${MORVA_DEPS}/lib/libvorbisfile.a dep::vorbis)
morva_import(dep::vorbisenc ${MORVA_DEPS}/lib/libvorbisenc.a dep::vorbis)
morva_import(dep::theora ${MORVA_DEPS}/lib/libtheora.a dep::ogg)
morva_import(dep::benchmark ${MORVA_DEPS}/lib/libbenchmark.a shlwapi)
set_target_properties(dep::benchmark PROPERTIES INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE)

# The libraries that the benchmarks measure Morva beside; only benchmarks link them.
if(NOT EXISTS "${MORVA_PEERS}/lib/libSDL2.a")
  message(FATAL_ERROR "No cross-built benchmark peers in '${MORVA_PEERS}': run scripts/setup")
endif()
morva_import_from(dep::lz4 ${MORVA_PEERS}/lib/liblz4.a "${MORVA_PEERS}/include")
morva_import_from(dep::pixman ${MORVA_PEERS}/lib/libpixman-1.a "${MORVA_PEERS}/include/pixman-1")
morva_import_from(dep::sdl2 ${MORVA_PEERS}/lib/libSDL2.a "${MORVA_PEERS}/include/SDL2"
                  user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)
set_target_properties(dep::sdl2 PROPERTIES INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
