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
