# The dependencies of the 32-bit build: Debian's mingw zlib, and the static
# libraries that scripts/setup cross-builds from Debian's source packages.
# The same default as scripts/env.sh.
if(DEFINED ENV{MORVA_DEPS})
  set(deps_default "$ENV{MORVA_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(deps_default "$ENV{XDG_CACHE_HOME}/morva/deps-i686")
else()
  set(deps_default "$ENV{HOME}/.cache/morva/deps-i686")
endif()
set(MORVA_DEPS "${deps_default}" CACHE PATH "Prefix of the cross-built dependencies")
if(NOT EXISTS "${MORVA_DEPS}/lib/libpng.a")
  message(FATAL_ERROR "No cross-built dependencies in '${MORVA_DEPS}': run scripts/setup")
endif()

function(morva_import name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${file}"
                        INTERFACE_INCLUDE_DIRECTORIES "${MORVA_DEPS}/include")
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()

morva_import(dep::zlib /usr/i686-w64-mingw32/lib/libz.a)
morva_import(dep::png ${MORVA_DEPS}/lib/libpng16.a dep::zlib)
morva_import(dep::jpeg ${MORVA_DEPS}/lib/libjpeg.a)
morva_import(dep::ogg ${MORVA_DEPS}/lib/libogg.a)
morva_import(dep::vorbis ${MORVA_DEPS}/lib/libvorbis.a dep::ogg)
morva_import(dep::vorbisfile ${MORVA_DEPS}/lib/libvorbisfile.a dep::vorbis)
morva_import(dep::vorbisenc ${MORVA_DEPS}/lib/libvorbisenc.a dep::vorbis)
morva_import(dep::theora ${MORVA_DEPS}/lib/libtheora.a dep::ogg)
morva_import(dep::benchmark ${MORVA_DEPS}/lib/libbenchmark.a shlwapi)
set_target_properties(dep::benchmark PROPERTIES INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE)
