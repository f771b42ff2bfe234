#!/usr/bin/env bash
# Runs make targets one after another, stops at the first that fails, and prints how long each
# took (also when one fails), so a slow stage shows before the whole run grows too long.
set -uo pipefail
make_cmd="${MAKE:-make}"
names=()
times=()
status=0
for stage in "$@"; do
  start=$(date +%s)
  "$make_cmd" --no-print-directory "$stage" || status=$?
  names+=("$stage")
  times+=($(($(date +%s) - start)))
  [ "$status" -eq 0 ] || break
done
total=0
echo "stage times:"
for i in "${!names[@]}"; do
  printf '  %-16s %5d s\n' "${names[$i]}" "${times[$i]}"
  total=$((total + times[i]))
done
printf '  %-16s %5d s\n' total "$total"
[ "$status" -eq 0 ] || echo "stage ${names[-1]} failed" >&2
exit "$status"
