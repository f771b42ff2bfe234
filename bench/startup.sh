#!/usr/bin/env bash
# Time from process start to the page drawn ready in the real window, median of several
# runs, and the executable's size. Ready is seen from outside, by polling the window's pixels
# for the app's text, so the program is measured exactly as shipped.
# Usage: scripts/isolated bench/startup.sh [build/Kelvora] [runs]
set -euo pipefail
exe="${1:-build/Kelvora}"
runs="${2:-5}"
title="كلفورا 2.17.128"
home="$(mktemp -d)"
shot="$home/shot.png"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Prints the milliseconds until the window shows the app's dark text, or fails after 30 s.
one_run() {
  local start window dark
  start="$(now_ms)"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" "$exe" >/dev/null 2>&1 &
  pid=$!
  window=""
  while [ $(($(now_ms) - start)) -lt 30000 ]; do
    [ -z "$window" ] && window="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)"
    if [ -n "$window" ] && import -window "$window" "$shot" 2>/dev/null; then
      dark="$(convert "$shot" -colorspace Gray -threshold 40% -negate -format '%[fx:mean*w*h]' info:)"
      if awk -v d="$dark" 'BEGIN{exit !(d > 200)}'; then
        echo $(($(now_ms) - start))
        kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
        return 0
      fi
    fi
    sleep 0.02
  done
  echo "no ready window within 30 s" >&2
  return 1
}

one_run >/dev/null  # first start creates the profile; it is not counted
times=()
for _ in $(seq 1 "$runs"); do times+=("$(one_run)"); done
sorted="$(printf '%s\n' "${times[@]}" | sort -n)"
median="$(echo "$sorted" | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}')"
echo "startup_to_ready_ms_median=$median"
echo "startup_to_ready_ms_min=$(echo "$sorted" | head -n1)"
echo "startup_to_ready_ms_max=$(echo "$sorted" | tail -n1)"
echo "runs=$runs"
echo "executable_bytes=$(stat -c %s "$exe")"
stripped="$home/stripped"
strip -o "$stripped" "$exe" && echo "executable_stripped_bytes=$(stat -c %s "$stripped")"
