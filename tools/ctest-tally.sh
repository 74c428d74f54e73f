#!/usr/bin/env bash
# Adds up the summaries of one or more ctest outputs into one line, "ci: P passed, F failed, S
# skipped", where P counts only the tests that ran and passed (ctest's own summary counts a skipped
# test as passed). Exits non-zero when an output holds no summary, so a run that never got to its
# tests cannot read as a clean one.
#   tools/ctest-tally.sh CTEST_OUTPUT...
set -euo pipefail
total=0 failed=0 skipped=0
for f in "$@"; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$f" | tail -1 || true)
  if [ -z "$line" ]; then echo "ctest-tally: no ctest summary in $f" >&2; exit 1; fi
  n=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  k=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  s=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$f" || true)
  total=$((total + n)) failed=$((failed + k)) skipped=$((skipped + s))
done
echo "ci: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
