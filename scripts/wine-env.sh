# The environment of every Wine run of Morva (sourced): the project's own
# prefix, code page 932, no debug chatter, and an ALSA default device that
# writes what is played into the WAV file named by MORVA_WAV_PATH.
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
export WINEPREFIX=$MORVA_WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
# A run's own overrides (a test may add some) follow the project's.
morva_dll_extra=${WINEDLLOVERRIDES:-}
morva_dll_extra=${morva_dll_extra#mscoree,mshtml=}
export WINEDLLOVERRIDES="mscoree,mshtml=${morva_dll_extra:+;${morva_dll_extra#;}}"
unset morva_dll_extra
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
