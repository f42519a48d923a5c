# Starts one Xvfb display for this shell and its children (sourced), stopped
# together with Morva's wineserver when the shell exits.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

morva_stop_display() {
  "$MORVA_WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "${MORVA_XVFB_PID:-}" ]; then
    kill "$MORVA_XVFB_PID" >/dev/null 2>&1 || true
    wait "$MORVA_XVFB_PID" 2>/dev/null || true
  fi
}

morva_start_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    MORVA_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      # Two runs that start together can both find a number free; the one
      # whose Xvfb lost the lock would reach the other's display and put its
      # desktop over the other's. The lock file holds the owner's process.
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$MORVA_XVFB_PID" ] || break
        export DISPLAY=":$n"
        trap morva_stop_display EXIT
        return 0
      fi
      kill -0 "$MORVA_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$MORVA_XVFB_PID" >/dev/null 2>&1 || true
  done
  echo "could not start Xvfb" >&2
  return 1
}
