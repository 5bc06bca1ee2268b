# Shell functions for GUI tests that drive the real client under Xvfb with xdotool, sourced
# inside the Xvfb session so every test finds, focuses and types into the window the same way.

# Waits up to 30 s for the visible main window (its title begins with "Brindlemark") and puts its
# id in $window; returns 1 when it never appears.
find_main_window() {
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "^Brindlemark" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.2
  done
  return 1
}

# Gives the main window the keyboard focus; Xvfb has no window manager to do it on a click.
focus_main_window() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep "${1:-0.5}"
}

# Types a line into the command line and presses Enter.
line() {
  xdotool type --delay "${TYPE_DELAY_MS:-30}" -- "$1"
  xdotool key --delay 50 Return
  sleep "${LINE_PAUSE_S:-0.4}"
}
