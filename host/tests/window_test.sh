#!/usr/bin/env bash
# Starts the real executable on a virtual display, waits for its window and for the page's
# ready mark, and keeps a screenshot. Run through scripts/isolated (private network) and
# scripts/with-display (a display of its own). Each wait ends on what it waits for, on the
# program's end, or after a limit far above what a loaded machine takes.
set -euo pipefail
exe="$1"
artifacts="$2"
title="كلفورا 2.17.128"
mkdir -p "$artifacts"
home="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$exe" >"$artifacts/window.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*" >&2; exit 1; }

limit="${KV_WINDOW_WAIT:-120}"
window=""
SECONDS=0
while [ "$SECONDS" -lt "$limit" ]; do
  # Only once it is mapped: the window has its title from its creation, but the state it asks
  # for (maximised) is set just before it is mapped.
  window="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window: $(cat "$artifacts/window.log")"
  sleep 0.25
done
[ -n "$window" ] || fail "no window titled $title after $limit s"
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "wrong title"
read -r x y width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^X/{x=$2} /^Y/{y=$2} /^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print x, y, w, h}')
area="${width}x${height}+${x}+${y}"
# Without a window manager the window keeps its created size; with one it is maximised.
[ "$width" -ge 1280 ] && [ "$height" -ge 800 ] || fail "window is ${width}x${height}"
# It asks to be maximised: the state it hands the window manager names both directions.
state="$(xprop -id "$window" _NET_WM_STATE)"
case "$state" in
*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
*) fail "the window does not ask to be maximised: $state" ;;
esac
case "$state" in
*_NET_WM_STATE_MAXIMIZED_HORZ*) ;;
*) fail "the window does not ask to be maximised: $state" ;;
esac

# The server answers the page the window shows, with the app script it loads.
curl -sf "http://127.0.0.1:38417/index.html" | grep -q 'src="./app.js"' || fail "page not served"
[ "$(curl -sf http://127.0.0.1:38417/__ver)" = "2.17.128" ] || fail "wrong version answered"

# The page marks itself ready by drawing: after the splash, the shell draws dark text on a
# light page inside the window.
shot="$artifacts/window.png"
colours=0
dark=0
SECONDS=0
while [ "$SECONDS" -lt "$limit" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$artifacts/window.log")"
  import -window root "$shot"
  colours="$(convert "$shot" -crop "$area" +repage -format '%k' info: 2>/dev/null || echo 0)"
  dark="$(convert "$shot" -crop "$area" +repage -colorspace Gray -threshold 40% -negate \
    -format '%[fx:mean*w*h]' info: 2>/dev/null || echo 0)"
  [ "$colours" -gt 8 ] && awk -v d="$dark" 'BEGIN{exit !(d > 200)}' && break
  sleep 0.25
done
[ "$colours" -gt 8 ] || fail "the window stayed blank ($colours colours)"
awk -v d="$dark" 'BEGIN{exit !(d > 200)}' || fail "no text drawn ($dark dark pixels)"
# The kept screenshot shows the main screen, after the start-up splash has gone.
sleep 2.5
import -window root "$shot"
kill -0 "$pid" || fail "the program ended"
echo "window $window ${width}x${height}, $colours colours, $dark dark pixels, screenshot $shot"
