# Shell functions for GUI tests that drive the real client under Xvfb with xdotool, sourced
# inside the Xvfb session so every test finds, focuses and types into the window the same way.
# Every wait has a deadline; none is a fixed pause.

# Waits up to $2 seconds (default 90: with the GUI tests side by side on two cores, starting the
# demo server and the client can take most of a minute) for the visible main window (its title
# begins with "Brindlemark") and puts its id in $window; returns 1 when it never appears.
find_main_window() {
  window=""
  local deadline=$((SECONDS + ${2:-90}))
  while [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --name "^Brindlemark" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}

# Gives the main window the keyboard focus (Xvfb has no window manager to do it on a click) and
# waits until the X server reports it.
focus_main_window() {
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $3 seconds (default 20) until file $1 has a line matching the extended regular
# expression $2.
wait_for_line() {
  local deadline=$((SECONDS + ${3:-20}))
  until grep -Eq -- "$2" "$1" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# Waits until file $1 has at least $3 lines matching $2 (deadline $4 seconds, default 20).
wait_for_count() {
  local deadline=$((SECONDS + ${4:-20}))
  until [ "$(grep -Ec -- "$2" "$1" 2>/dev/null)" -ge "$3" ]; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# Waits until file $1 is larger than $2 bytes (deadline $3 seconds, default 10).
wait_for_growth() {
  local deadline=$((SECONDS + ${3:-10}))
  until [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt "$2" ]; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# Types a line into the command line and presses Enter. With $GUI_LOG set (the client's debug
# log), it returns once the client has written something about it.
line() {
  local before=0
  [ -n "${GUI_LOG:-}" ] && before=$(stat -c %s "$GUI_LOG" 2>/dev/null || echo 0)
  xdotool type --delay "${TYPE_DELAY_MS:-30}" -- "$1"
  xdotool key --delay 50 Return
  [ -n "${GUI_LOG:-}" ] && wait_for_growth "$GUI_LOG" "$before"
  return 0
}

# For a client (process $1, standard output in file $2) whose window never appeared: whether it
# is still running or how it ended, and the last lines it printed, so a failure says why.
describe_missing_window() {
  echo "window never appeared"
  if kill -0 "$1" 2>/dev/null; then
    echo "the client was still running"
  else
    wait "$1"
    echo "the client had ended with status $?"
  fi
  echo "its last output:"
  tail -n 20 "$2" 2>/dev/null
}
