#!/usr/bin/env bash
# One offline session, run inside a network namespace of its own under
# xvfb-run: starts the program given, answers each message box that comes up
# with a real Return key press, as a user would, and prints one line per
# window seen ("window CAPTION") and the program's exit code ("exit N").
set -u
program=$1
limit_seconds=${2:-60}

"$program" &
pid=$!
declare -A answered=()
deadline=$((SECONDS + limit_seconds))
while kill -0 "$pid" 2>/dev/null; do
  if ((SECONDS > deadline)); then
    echo "timed out"
    kill "$pid"
    break
  fi
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [[ -n "${answered[$id]:-}" ]] && continue
    answered[$id]=1
    echo "window $(xdotool getwindowname "$id")"
    timeout 10 xdotool windowfocus --sync "$id" key Return 2>/dev/null
  done
  sleep 0.2
done
wait "$pid"
echo "exit $?"
