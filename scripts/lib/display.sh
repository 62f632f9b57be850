# shellcheck shell=bash
# An X server of the tests' own, on a display that no other uses, for the
# Wine cases that open console windows: Wine opens none without one.

# start_x_display: starts Xvfb on a free display and exports DISPLAY for it.
start_x_display() {
  local number_file number=""
  number_file=$(mktemp)
  # Xvfb writes the display it took to descriptor 3 once it is ready.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$number_file" </dev/null >/dev/null 2>&1 &
  DPLAUNCH_XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$number_file" ] || ! kill -0 "$DPLAUNCH_XVFB_PID" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  number=$(tr -d '\n' <"$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

# stop_x_display: stops the X server that start_x_display started.
stop_x_display() {
  if [ -n "${DPLAUNCH_XVFB_PID:-}" ]; then
    kill "$DPLAUNCH_XVFB_PID" 2>/dev/null || true
    wait "$DPLAUNCH_XVFB_PID" 2>/dev/null || true
    DPLAUNCH_XVFB_PID=""
  fi
}
