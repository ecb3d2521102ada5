#!/bin/sh
# Runs a test command on a virtual X server with Mesa's software renderer; exit code 77
# (skipped) when no X server can be started.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is missing: skipped"; exit 77; }
command -v xauth >/dev/null 2>&1 || { echo "xauth is missing: skipped"; exit 77; }
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
# xvfb-run keeps its authority file in TMPDIR and breaks when that path holds a
# space, so it gets /tmp and the test the caller's folder.
exec env TMPDIR=/tmp xvfb-run -a -s "-screen 0 1024x768x24" env TMPDIR="${TMPDIR:-/tmp}" "$@"
