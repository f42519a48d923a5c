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
