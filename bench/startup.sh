#!/usr/bin/env bash
# Time from process start to the page drawn ready in the real window, median of several
# runs, and the executable's size. Ready is seen from outside, by polling the window's pixels
# for the app's text, so the program is measured exactly as shipped. Then the floor: the same
# executable serving a trivial installed page (an installed bundle in its update folder, the
# way the updater leaves one), timed the same way, and the app's ratio to it.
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

# Prints the median, least and greatest of the given times, each line with the prefix.
figures() {
  local prefix="$1" sorted
  shift
  sorted="$(printf '%s\n' "$@" | sort -n)"
  echo "${prefix}_median=$(echo "$sorted" | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}')"
  echo "${prefix}_min=$(echo "$sorted" | head -n1)"
  echo "${prefix}_max=$(echo "$sorted" | tail -n1)"
}

one_run >/dev/null  # first start creates the profile; it is not counted
times=()
for _ in $(seq 1 "$runs"); do times+=("$(one_run)"); done
app="$(figures startup_to_ready_ms "${times[@]}")"
echo "$app"

# A confirmed bundle with a code above any embedded one: the host serves it instead of its
# embedded tree. Its page is one line of large dark text and nothing else.
updates="$home/.config/Kelvora/updates"
mkdir -p "$updates/999999999"
printf '%s\n' '<!doctype html><html lang="ar" dir="rtl"><body style="margin:0;background:#fff;color:#000;font:bold 64px sans-serif">كلفورا</body></html>' \
  >"$updates/999999999/index.html"
printf '{"vc":999999999,"ver":"9.9.9","tries":0,"ok":true}' >"$updates/active.json"
one_run >/dev/null
floor_times=()
for _ in $(seq 1 "$runs"); do floor_times+=("$(one_run)"); done
floor="$(figures floor_startup_to_ready_ms "${floor_times[@]}")"
echo "$floor"
rm -rf "$updates"
app_median="$(echo "$app" | sed -n 's/^startup_to_ready_ms_median=//p')"
floor_median="$(echo "$floor" | sed -n 's/^floor_startup_to_ready_ms_median=//p')"
echo "startup_app_over_floor=$(awk -v a="$app_median" -v f="$floor_median" 'BEGIN{printf "%.2f", (f > 0) ? a / f : 0}')"
echo "runs=$runs"
echo "executable_bytes=$(stat -c %s "$exe")"
stripped="$home/stripped"
strip -o "$stripped" "$exe" && echo "executable_stripped_bytes=$(stat -c %s "$stripped")"
