#!/usr/bin/env bash
# Runs a command on a private X server: with_xvfb.sh COMMAND [ARGS...]
#
# The server picks a free display number itself (-displayfd), so tests that
# start at the same moment, in this or another build, never collide. SDL's
# dummy audio driver stands in for a sound card. The server goes when the
# command ends, whatever its exit status.
set -u
command -v Xvfb >/dev/null || { echo "with_xvfb.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
display=""
read -r -t 20 display <"$fifo"
if [ -z "$display" ]; then
    echo "with_xvfb.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset WAYLAND_DISPLAY
"$@"
