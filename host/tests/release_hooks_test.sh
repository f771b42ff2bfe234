#!/usr/bin/env bash
# The release executable must carry no test hook: no endpoint override, automation switch or
# automation signal name may appear among its strings. The test build's executable, which has
# them, shows that the search would find them.
set -euo pipefail
release="$1"
test_build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$release" ] || fail "no release executable at $release (run make first)"
[ -x "$test_build" ] || fail "no test-build executable at $test_build"
pattern='KELVORA_[A-Z0-9_]+'
# Whole listings first: grep -q stopping early would fail the pipeline with SIGPIPE.
hooked="$(strings -a "$test_build")"
grep -q 'KELVORA_DRIVE_BASE' <<<"$hooked" ||
  fail "the test build lacks its endpoint overrides, so the search proves nothing"
# The automation mode: its switch, the signal that hands the view to a WebDriver session and
# the page-error catcher.
automation=(--automation automation-started create-web-view __kvPageErrors)
for name in "${automation[@]}"; do
  grep -qF -- "$name" <<<"$hooked" || fail "the test build lacks '$name', so the search proves nothing"
done
released="$(strings -a "$release")"
found="$(grep -Eo "$pattern" <<<"$released" | sort -u || true)"
for name in "${automation[@]}"; do
  if grep -qF -- "$name" <<<"$released"; then found+=" $name"; fi
done
[ -z "${found// /}" ] || fail "test hook names in the release executable: $(echo "$found" | tr '\n' ' ')"
echo "no test hook names in $release"
