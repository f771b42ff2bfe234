#!/usr/bin/env bash
# Starts the real executable where no display can be opened: it must say so in plain Arabic
# (not send the user after a browser component) and exit non-zero, before start-up counts a
# start against an update that still waits for its confirmation.
set -euo pipefail
exe="$1"
expected="كلفورا: مفيش شاشة متاحة (DISPLAY). شغّل البرنامج من سطح المكتب."
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- stderr:" >&2
  cat "$home/err" >&2 || true
  exit 1
}

updates="$home/.config/Kelvora/updates"
mkdir -p "$updates" "$home/run"
chmod 700 "$home/run"
record='{"ok":false,"tries":1,"vc":999,"ver":"9.9.9"}'
printf '%s' "$record" >"$updates/active.json"

# Neither X nor Wayland: no DISPLAY, no WAYLAND_DISPLAY, and an empty runtime folder so no
# default Wayland socket is found either.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$home/run" timeout 30 "$exe" >"$home/out" 2>"$home/err" || status=$?

[ "$status" -ne 0 ] || fail "exited 0 without a display"
[ "$status" -ne 124 ] || fail "still running after 30 s without a display"
grep -qxF "$expected" "$home/err" || fail "no plain message about the missing display"
! grep -q "WebView2" "$home/err" "$home/out" || fail "showed the browser component text"
[ "$(cat "$updates/active.json")" = "$record" ] || fail "counted a start of the pending update"
echo "exit $status: $expected"
