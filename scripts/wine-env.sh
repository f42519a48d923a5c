# The environment of every Wine run of Morva (sourced): the Wine of the build
# MORVA_ARCH names (32-bit Wine for the i686 build, 64-bit Wine for x86_64) in
# the project's own prefix for it, code page 932, no debug chatter, and an ALSA
# default device that writes what is played into the WAV file named by
# MORVA_WAV_PATH. Scripts start Wine as "$MORVA_WINE" and its server as
# "$MORVA_WINESERVER".
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
case $MORVA_ARCH in
  i686)
    : "${MORVA_WINEPREFIX:=$MORVA_CACHE/wine}"
    MORVA_WINE=wine MORVA_WINESERVER=wineserver
    export WINEARCH=win32 ;;
  x86_64)
    : "${MORVA_WINEPREFIX:=$MORVA_CACHE/wine64}"
    # Debian's wine64 package: its programs are outside PATH. Programs that
    # Wine starts itself find the same loader and server through these.
    MORVA_WINE=/usr/lib/wine/wine64 MORVA_WINESERVER=/usr/lib/wine/wineserver64
    export WINEARCH=win64 WINELOADER=$MORVA_WINE WINESERVER=$MORVA_WINESERVER ;;
  *) echo "MORVA_ARCH must be i686 or x86_64, not '$MORVA_ARCH'" >&2; return 1 ;;
esac
export MORVA_WINEPREFIX MORVA_WINE MORVA_WINESERVER
export WINEPREFIX=$MORVA_WINEPREFIX WINEDEBUG=-all
# The project's overrides, then a run's own (a test may add some). With the
# debugger disabled, a program that crashes ends at once with its exit code
# rather than waiting in winedbg until its time-out.
morva_dll_base="mscoree,mshtml=;winedbg.exe=d"
morva_dll_extra=${WINEDLLOVERRIDES:-}
morva_dll_extra=${morva_dll_extra#"$morva_dll_base"}
export WINEDLLOVERRIDES="$morva_dll_base${morva_dll_extra:+;${morva_dll_extra#;}}"
unset morva_dll_base morva_dll_extra
# A run's own East Asian locale (a test of the Korean code page sets one) is
# kept; every other run gets code page 932.
case ${LC_ALL:-} in
  ja_JP.*|ko_KR.*) export LC_ALL ;;
  *) export LC_ALL=ja_JP.UTF-8 ;;
esac
# Wine and ALSA read their per-user files from this HOME, not the developer's.
export HOME=$MORVA_CACHE/home
export MORVA_WAV_PATH=${MORVA_WAV_PATH:-$MORVA_CACHE/capture.wav}
# The wineserver holds a descriptor for every socket and keeps the limit of the
# shell that started it: 4000 connections and their peers need about 8200.
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt 16384 ]; then
  ulimit -n 16384 2>/dev/null || ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
fi

# One run at a time in a prefix (sourced scripts call it before their first Wine
# program): two runs would share one wineserver and one virtual desktop, so the
# first to end would stop the server under the other, and windows of one run
# would meet the other's. A second run waits, and says so; a run with a prefix
# of its own (MORVA_WINEPREFIX) goes on beside the first. The lock is held by
# descriptor 9 of the run and of what it starts, so it lasts until the run's
# wineserver is gone.
morva_lock_prefix() { # who
  mkdir -p "$(dirname "$MORVA_WINEPREFIX")"
  exec 9>"$MORVA_WINEPREFIX.lock"
  if ! flock -n 9; then
    echo "$1: waiting for another Morva run that uses the Wine prefix $MORVA_WINEPREFIX" \
         "(give this run a prefix of its own with MORVA_WINEPREFIX to run beside it)" >&2
    flock 9
  fi
}
