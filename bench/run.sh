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

echo "== big shop (WebKitGTK in the host's own window)"
node bench/ts.mjs bench/bigshop.ts

echo "== keyed store (Chromium and WebKitGTK)"
node bench/ts.mjs bench/store-bench.ts

echo "== crash trial (WebKitGTK)"
# A hundred kills, each with a burst of sales and due closings looked at for being whole or
# absent ("half-applied: N of M"); KELVORA_CRASH_TRIALS sets a smaller count, KELVORA_CRASH_SEED
# replays a printed seed.
node bench/ts.mjs bench/crash-trial.ts

echo "== dashboard (Chromium against the test build's served tree)"
home="$(mktemp -d)"
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$test_exe" >/dev/null 2>&1 &
host=$!
trap 'kill "$host" 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 1 100); do
  curl -sf http://127.0.0.1:38417/__ver >/dev/null && break
  sleep 0.1
done
node bench/dashboard-bench.mjs

echo "== synchronisation merge (2,000 parties × 75 entries, 3,000 items)"
node bench/ts.mjs bench/sync-merge.ts

echo "== general search (one keystroke over 150,000 entries)"
npx vitest bench --run app/accounts/search.bench.ts

echo "== cashier search (one keystroke over 5,000 items)"
npx vitest bench --run bench/pos-search.bench.ts
