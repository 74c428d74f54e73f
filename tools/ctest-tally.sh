#!/usr/bin/env bash
# Adds up the summaries of one or more ctest outputs into one line, "ci: P passed, F failed, S
# skipped, R passed on retry", where P counts only the tests that ran and passed (ctest's own
# summary counts a skipped test as passed). Exits non-zero when an output holds no summary, so a
# run that never got to its tests cannot read as a clean one.
# Under CI a failed test runs once more (ctest --repeat until-pass:2), and ctest's summary counts a
# second-try pass as a pass. Before its line the tally names each such test, "passed on retry:
# NAME", one line each: a test that needed its second try is a fault to find, not a pass. ctest
# prints a result line for every try ("3/81 Test #3: NAME ....***Failed", the retry's without the
# count); a test whose first result is not a pass and whose last one is counts here.
#   tools/ctest-tally.sh CTEST_OUTPUT...
set -euo pipefail
total=0 failed=0 skipped=0 retried=()
for f in "$@"; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$f" | tail -1 || true)
  if [ -z "$line" ]; then echo "ctest-tally: no ctest summary in $f" >&2; exit 1; fi
  n=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  k=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  s=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$f" || true)
  total=$((total + n)) failed=$((failed + k)) skipped=$((skipped + s))
  # Each result line as "NAME<tab>RESULT" (Passed, Failed, Timeout, Exception, Skipped, ...), in the
  # order ctest printed them; then the names whose first result failed and whose last one passed,
  # in the order they first failed.
  while IFS= read -r name; do retried+=("$name"); done < <(
    sed -nE 's/^[[:space:]]*([0-9]+\/[0-9]+[[:space:]]+)?Test +#[0-9]+: (.*[^ ]) \.+(\*\*\*|[[:space:]]+)([A-Za-z]+).*/\2\t\4/p' "$f" |
      awk -F'\t' '
        !($1 in first) { first[$1] = $2; order[++n] = $1 }
        { last[$1] = $2 }
        END {
          for (i = 1; i <= n; i++) {
            t = order[i]
            if (first[t] != "Passed" && first[t] != "Skipped" && first[t] != "Disabled" && last[t] == "Passed") print t
          }
        }')
done
for name in ${retried[@]+"${retried[@]}"}; do echo "passed on retry: $name"; done
echo "ci: $((total - failed - skipped)) passed, $failed failed, $skipped skipped, ${#retried[@]} passed on retry"
