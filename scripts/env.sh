# Shared settings of Morva's scripts (sourced, not run).
# Everything built or made outside the clone lives under MORVA_CACHE, so a clean
# clone reuses the dependency prefixes and the Wine prefix of an earlier run.
: "${MORVA_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/morva}"
export MORVA_CACHE

# The Windows builds: the 32-bit one is the product; the 64-bit one is tested
# where the machine runs no 32-bit program. Each has its CMake preset, its
# toolchain file (cmake/mingw-<arch>.cmake) and its dependency prefixes.
morva_arches="i686 x86_64"
morva_preset() { # arch -> the CMake preset of its Windows build
  case $1 in i686) echo target ;; x86_64) echo target64 ;; esac
}
morva_deps() { echo "$MORVA_CACHE/deps-$1"; }    # cross-built dependencies
morva_peers() { echo "$MORVA_CACHE/peers-$1"; }  # cross-built benchmark peers

# Whether this machine runs 32-bit x86 programs (32-bit Wine's own processes
# are 32-bit). Some kernels have IA-32 emulation switched off: there every
# i386 execve fails, and only 64-bit Wine can start.
morva_runs_32bit() {
  [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}
morva_no_32bit_reason="this machine's kernel runs no 32-bit programs (IA-32 emulation is off), so 32-bit Wine cannot start here"

# MORVA_ARCH: the Windows build that Wine runs on this machine, 32-bit where
# it can, else 64-bit. A run may set it to choose the 64-bit build anyway.
if [ -z "${MORVA_ARCH:-}" ]; then
  if morva_runs_32bit; then MORVA_ARCH=i686; else MORVA_ARCH=x86_64; fi
fi
export MORVA_ARCH
# Why a run uses the 64-bit build.
morva_why_64bit() {
  if morva_runs_32bit; then echo "MORVA_ARCH asks for it"; else echo "$morva_no_32bit_reason"; fi
}
