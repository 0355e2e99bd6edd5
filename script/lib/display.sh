# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own; bash.
#   start_private_display   starts an Xvfb on a free display (it picks the number itself) with no TCP
#                           listener, exports DISPLAY, and stops that server, and only it, on exit; like a
#                           desktop session it exports a private, empty XDG_RUNTIME_DIR (mode 0700, removed
#                           once the server has stopped) and no Wayland display
#   wait_for_window PID     waits until the program PID has mapped its window and prints the window's id;
#                           fails, saying why, when the program ends first or no window comes in 20 s
#   frames_traced FILE      how many frames the trace in FILE holds (a record starts with "ball: ")
#   quit_program PID        holds ESC until the program PID has ended, and sets program_status to its exit
#                           status; a program still running after 20 s is killed (status 124)

start_private_display() {
  local fd_line pid_line
  private_runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/mazewalk-runtime-XXXXXX")
  export XDG_RUNTIME_DIR=$private_runtime_dir
  unset WAYLAND_DISPLAY
  # The server's own shell removes the runtime folder after it, whichever trap the caller sets to stop it.
  exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -noreset -nolisten tcp 2>/dev/null & echo "pid $!"
                       wait "$!"; rm -rf "$private_runtime_dir")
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
      # Called in $(...), this shell is not the program's parent: its status is the caller's to read.
      echo "$(basename "$0"): mazewalk ended before its window appeared" >&2
      return 1
    fi
    sleep 0.1  # polling the window list; xdotool has no wait that also notices the program's end
  done
  echo "$(basename "$0"): no mazewalk window appeared on $DISPLAY within 20 s" >&2
  return 1
}

frames_traced() { grep -c '^ball: ' "$1" || true; }

quit_program() {
  local pid=$1 tries killed=0
  xdotool keydown Escape
  for ((tries = 0; tries < 200; tries++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1  # polling for the program's end: ESC ends it at the end of the frame that sees the key
  done
  xdotool keyup Escape
  if kill -0 "$pid" 2>/dev/null; then
    echo "$(basename "$0"): mazewalk did not end within 20 s of ESC" >&2
    kill "$pid" 2>/dev/null || true
    killed=1
  fi
  local status=0
  wait "$pid" || status=$?
  if ((killed)); then status=124; fi
  # shellcheck disable=SC2034  # for the script that sources this file
  program_status=$status
}
