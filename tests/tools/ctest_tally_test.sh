#!/usr/bin/env bash
# The CI's closing lines: ctest summaries added up, skipped tests taken out of the passed ones, an
# output without a summary refused, and each test that passed only on its second try named. Each
# case is ctest outputs in, the lines (or a refusal) out. ctest_retry_output.txt is what ctest
# 3.25 printed for --repeat until-pass:2 over tests that fail, time out or crash on their first
# try and pass on their second, beside ones that pass, fail twice or are skipped.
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
recorded=$(cat "$src/tests/tools/ctest_retry_output.txt")
# Two tests side by side (-j), the retried one's second try after the other's first result.
side_by_side=$'    Start  7: e2e_battle_marathon\n    Start  8: e2e_whole_game\n7/81 Test  #7: e2e_battle_marathon ......***Failed  310.02 sec\nbattle 8: no answer\n\n    Start  7: e2e_battle_marathon\n8/81 Test  #8: e2e_whole_game ...........   Passed   95.10 sec\n     Test  #7: e2e_battle_marathon ......   Passed  160.40 sec\n\n100% tests passed, 0 tests failed out of 81'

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

check whole_run      'ci: 81 passed, 0 failed, 0 skipped, 0 passed on retry' "$all_passed"
check with_shipped   'ci: 81 passed, 0 failed, 3 skipped, 0 passed on retry' "$all_passed" "$three_skipped"
check failures       'ci: 79 passed, 3 failed, 3 skipped, 0 passed on retry' "$two_failed" "$three_skipped" "$one_failed"
check only_skipped   'ci: 0 passed, 0 failed, 3 skipped, 0 passed on retry'  "$three_skipped"
check recorded_retries $'passed on retry: flaky\npassed on retry: flaky_timeout\npassed on retry: a_very_long_test_name_that_goes_past_the_column_width_of_ctest_output_yes\nci: 5 passed, 1 failed, 1 skipped, 3 passed on retry' "$recorded"
check side_by_side   $'passed on retry: e2e_battle_marathon\nci: 81 passed, 0 failed, 0 skipped, 1 passed on retry' "$side_by_side"
check retry_in_lane  $'passed on retry: e2e_battle_marathon\nci: 81 passed, 0 failed, 3 skipped, 1 passed on retry' "$three_skipped" "$side_by_side"
check never_tested   refused "$no_summary"
check one_of_two_bad refused "$all_passed" "$no_summary"

[ $failures -eq 0 ] && echo "ctest tally: every case passed"
exit $((failures > 0))
