#!/usr/bin/env bash
# The release executable must carry no test hook: no endpoint override or automation switch
# name may appear among its strings. The test build's executable, which has them, shows that
# the search would find them.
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
found="$(strings -a "$release" | grep -Eo "$pattern" | sort -u || true)"
[ -z "$found" ] || fail "test hook names in the release executable: $(echo "$found" | tr '\n' ' ')"
echo "no test hook names in $release"
