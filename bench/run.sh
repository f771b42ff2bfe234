#!/usr/bin/env bash
# Runs every benchmark against the built host and prints their figures. Run through
# scripts/isolated (as `make bench` does): own network, process table and display.
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${1:-build/Kelvora}"
# The store figures and the crash trial go through the test tree's probes and the test build's
# automation switch.
test_exe="${2:-build-test/Kelvora}"
export KELVORA_HOST="$test_exe"

echo "== start-up (the app against a trivial installed page)"
bench/startup.sh "$exe" 5

echo "== keyed store (Chromium and WebKitGTK)"
node bench/ts.mjs bench/store-bench.ts

echo "== crash trial (WebKitGTK)"
node bench/ts.mjs bench/crash-trial.ts
