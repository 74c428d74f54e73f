#!/usr/bin/env bash
# The CI's closing line: ctest summaries added up, skipped tests taken out of the passed ones, and
# an output without a summary refused. Each case is ctest outputs in, the line (or a refusal) out.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

all_passed='100% tests passed, 0 tests failed out of 81'
two_failed='97% tests passed, 2 tests failed out of 81'
one_failed='0% tests passed, 1 test failed out of 1'
three_skipped=$'100% tests passed, 0 tests failed out of 3\n\nThe following tests did not run:\n\t 64 - e2e_shipped_whole (Skipped)\n\t 65 - e2e_shipped_win (Skipped)\n\t 66 - e2e_shipped_save (Skipped)'
no_summary='[969/969] Linking CXX executable app/marovel_4.exe'

check() { # name, expected line or "refused", outputs...
  local name=$1 want=$2; shift 2
  local files=() i=0
  for text in "$@"; do i=$((i + 1)); printf '%s\n' "$text" >"$work/$name.$i"; files+=("$work/$name.$i"); done
  local got status
  got=$(bash "$src/tools/ctest-tally.sh" "${files[@]}" 2>/dev/null); status=$?
  if [ "$want" = refused ]; then
    [ $status -ne 0 ] || { echo "FAIL [$name]: accepted, said '$got'"; failures=$((failures + 1)); }
  elif [ $status -ne 0 ] || [ "$got" != "$want" ]; then
    echo "FAIL [$name]: want '$want', got '$got' (exit $status)"; failures=$((failures + 1))
  fi
}

check whole_run      'ci: 81 passed, 0 failed, 0 skipped' "$all_passed"
check with_shipped   'ci: 81 passed, 0 failed, 3 skipped' "$all_passed" "$three_skipped"
check failures       'ci: 79 passed, 3 failed, 3 skipped' "$two_failed" "$three_skipped" "$one_failed"
check only_skipped   'ci: 0 passed, 0 failed, 3 skipped'  "$three_skipped"
check never_tested   refused "$no_summary"
check one_of_two_bad refused "$all_passed" "$no_summary"

[ $failures -eq 0 ] && echo "ctest tally: every case passed"
exit $((failures > 0))
