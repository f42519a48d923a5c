# Cross build for 64-bit Windows, tested under 64-bit Wine on machines that
# run no 32-bit program.
set(MORVA_ARCH x86_64)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
