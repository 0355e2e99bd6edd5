# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own; bash.
#   start_private_display   starts an Xvfb on a free display (it picks the number itself) with no TCP
#                           listener, exports DISPLAY, and stops that server, and only it, on exit
#   wait_for_window PID     waits until the program PID has mapped its window and prints the window's id;
#                           fails, saying why, when the program ends first or no window comes in 20 s

start_private_display() {
  local fd_line pid_line
  exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -noreset -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r pid_line <&"$display_fd"
  private_xvfb_pid=${pid_line#pid }
  # shellcheck disable=SC2064  # the pid is fixed now
  trap "kill $private_xvfb_pid 2>/dev/null || true" EXIT
  if ! read -r -t 20 fd_line <&"$display_fd" || [[ -z "$fd_line" ]]; then
    echo "$(basename "$0"): Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$fd_line"
}

wait_for_window() {
  local pid=$1 window="" tries
  for ((tries = 0; tries < 200; tries++)); do
    window=$(xdotool search --onlyvisible --name '^testing open gl$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      echo "$(basename "$0"): mazewalk ended with status $status before its window appeared" >&2
      return 1
    fi
    sleep 0.1  # polling the window list; xdotool has no wait that also notices the program's end
  done
  echo "$(basename "$0"): no mazewalk window appeared on $DISPLAY within 20 s" >&2
  return 1
}
