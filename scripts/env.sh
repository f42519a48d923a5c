# Shared settings of Morva's scripts (sourced, not run).
# Everything built or made outside the clone lives under MORVA_CACHE, so a clean
# clone reuses the dependency prefix and the Wine prefix of an earlier run.
: "${MORVA_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/morva}"
: "${MORVA_DEPS:=$MORVA_CACHE/deps-i686}"
: "${MORVA_PEERS:=$MORVA_CACHE/peers-i686}"
: "${MORVA_WINEPREFIX:=$MORVA_CACHE/wine}"
export MORVA_CACHE MORVA_DEPS MORVA_PEERS MORVA_WINEPREFIX

# Whether this machine runs 32-bit x86 programs (Wine's own processes are
# 32-bit). Some kernels have IA-32 emulation switched off: there every i386
# execve fails, and no Wine run can start.
morva_runs_32bit() {
  [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}
morva_no_32bit_reason="this machine's kernel runs no 32-bit programs (IA-32 emulation is off), so Wine cannot start here"
