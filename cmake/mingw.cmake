# Cross build for Windows with mingw-w64's posix-thread compilers; the
# toolchain file of each architecture sets MORVA_ARCH (i686 or x86_64) first.
set(CMAKE_SYSTEM_NAME Windows)
set(MORVA_TRIPLE ${MORVA_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVA_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVA_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVA_TRIPLE}-windres)
set(CMAKE_AR ${MORVA_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MORVA_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# SSE2 arithmetic without contraction gives the same floating point as the
# native build (x86_64 has SSE2 arithmetic by default; the flags say it anyway).
# No interprocedural register allocation: with it a caller keeps values in the
# registers that its own object's copy of an inline function leaves alone, but
# the linker keeps one copy of such a function for the whole program, maybe
# another object's that uses those registers (a benchmark library's shuffle
# read far out of its vector so). The libraries cross-built with this file
# (scripts/setup) get the same flags.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off -fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off -fno-ipa-ra")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_FIND_ROOT_PATH /usr/${MORVA_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under the Wine of their architecture (scripts/wine-env.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run --arch ${MORVA_ARCH})
