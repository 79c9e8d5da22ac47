#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with a window manager (Openbox), for tests of
# what only a real window manager does: window frames, placement, closing a window as a user does.
# Starts both before the command and stops them after it; exits with the command's status.
# The screen is 1280 × 900 pixels unless --screen gives its size; --task-bar keeps that many
# pixels at its bottom free of windows, as a task bar does, so that the screen's available area
# ends above them.
# Usage: with-window-manager.sh [--screen WIDTHxHEIGHT] [--task-bar HEIGHT] COMMAND [ARGUMENT...]
set -euo pipefail
usage() { echo "usage: $0 [--screen WIDTHxHEIGHT] [--task-bar HEIGHT] COMMAND [ARGUMENT...]" >&2; exit 2; }
screen=1280x900
task_bar=0
while [[ ${1-} == --* ]]; do
  case $1 in
    --screen) [[ ${2-} =~ ^[0-9]+x[0-9]+$ ]] || usage; screen=$2 ;;
    --task-bar) [[ ${2-} =~ ^[0-9]+$ ]] || usage; task_bar=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[[ $# -ge 1 ]] || usage

work=$(mktemp -d)
server_pid=
manager_pid=
stop() {
  local status=$?
  for pid in $manager_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
fail() { echo "with-window-manager.sh: $*" >&2; cat "$work"/*.log >&2 2>/dev/null || true; exit 1; }

# Each of the two reports below comes through a pipe of its own, read with a time limit. The
# script holds both ends open, so that neither opening blocks whoever comes first.
mkfifo "$work/display" "$work/ready"
exec 5<>"$work/display" 6<>"$work/ready"

# The server picks a free display and writes its number to descriptor 5 once it accepts clients.
Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp 2>"$work/xvfb.log" &
server_pid=$!
read -r -t 30 -u 5 display || fail "the X server did not start"
export DISPLAY=":$display"

# Openbox runs its start-up command once it manages the screen; it keeps its files in $work.
# Its desktop margins are what it keeps free of windows.
sed "/<margins>/,/<\/margins>/s|<bottom>0</bottom>|<bottom>$task_bar</bottom>|" /etc/xdg/openbox/rc.xml >"$work/rc.xml"
XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work \
  openbox --config-file "$work/rc.xml" --startup "sh -c 'echo ready >$work/ready'" >"$work/openbox.log" 2>&1 &
manager_pid=$!
read -r -t 30 -u 6 _ || fail "the window manager did not start"
exec 5>&- 6>&-

export QT_QPA_PLATFORM=xcb
"$@"
