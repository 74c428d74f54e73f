#!/usr/bin/env bash
# tools/wine-run.sh --xvfb when its program is ended by the program's watchdog while something the
# program started still runs and holds the output (as a game a driver plays may, stopped in a
# frame): the run ends within seconds with the watchdog's status and line, says what it ended,
# and nothing the program started is left running. The program left behind is a Unix program
# started from Windows, which the Wine server's end does not take with it.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${MAROVEL_BUILD_DIR:-$src/build/x86_64}
probe=$build/tests/test_harness.exe
[ -f "$probe" ] || { echo "wine_run_test: $probe is not built" >&2; exit 2; }
work=$(mktemp -d)
left_behind=$work/left-behind
cleanup() {
  # Whatever the run under test failed to end is this test's own: ended by its id.
  local pid
  for pid in $(pgrep -f "^$left_behind " 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cp /bin/sleep "$left_behind"

# A prefix of this test's own, made once; the home and the output are the run's.
export WINEPREFIX=$build/wineprefix-wine-run-test MAROVEL_TEST_HOME=$work/home MAROVEL_BUILD_DIR=$build
export MAROVEL_TEST_CASE_LIMIT=3 MAROVEL_WATCHDOG_PROBE=leave MAROVEL_WATCHDOG_LEAVE="$left_behind 600"
start=$(date +%s)
# The caller's side as tests/e2e/battle.sh has it: the output through a pipe into tee.
timeout 180 bash -c '"$0" --xvfb "$1" --gtest_filter=Watchdog.CaseThatLeavesAProgramRunning 2>&1 | tee "$2"
  exit "${PIPESTATUS[0]}"' "$src/tools/wine-run.sh" "$probe" "$work/out.txt"
rc=$?
took=$(( $(date +%s) - start ))
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$rc" -eq 124 ] && fail "the run was still waiting after 180 s"
[ "$rc" -eq 3 ] || fail "the run ended with $rc, not the watchdog's 3"
grep -q "started the program to leave behind" "$work/out.txt" || fail "the program did not start what it leaves behind"
grep -q "watchdog: Watchdog.CaseThatLeavesAProgramRunning has run for more than 3 s" "$work/out.txt" ||
  fail "no watchdog line in the output"
grep -q "wine-run: test_harness.exe ended with 3; ending what it left running:" "$work/out.txt" ||
  fail "wine-run did not say what it ended"
pgrep -f "^$left_behind " >/dev/null && fail "the program left behind still runs"
# Prefix set-up and the Wine server's start and end take most of it; the watchdog 3 s.
[ "$took" -le 120 ] || fail "the run took $took s"
echo "the run ended in $took s with $rc"

# A headless run whose program leaves something holding its output (as Wine's desktop process,
# started by a headless program's first window, does while other programs of the prefix use it):
# the run still ends with the program and passes its output on; what was left is not its to end.
for pid in $(pgrep -f "^$left_behind " 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
start=$(date +%s)
timeout 180 bash -c '"$0" "$1" --gtest_filter=Watchdog.CaseThatLeavesAProgramRunning 2>&1 | tee "$2"
  exit "${PIPESTATUS[0]}"' "$src/tools/wine-run.sh" "$probe" "$work/headless.txt"
rc=$?
took=$(( $(date +%s) - start ))
[ "$rc" -eq 124 ] && fail "the headless run was still waiting after 180 s"
[ "$rc" -eq 3 ] || fail "the headless run ended with $rc, not the watchdog's 3"
grep -q "watchdog: Watchdog.CaseThatLeavesAProgramRunning has run for more than 3 s" "$work/headless.txt" ||
  fail "no watchdog line in the headless run's output"
[ "$took" -le 120 ] || fail "the headless run took $took s"
echo "the headless run ended in $took s with $rc"

# A new prefix is a copy of the build folder's template prefix: the registry and the user's
# folders are its own (Documents a link to this run's home, where the log and the saves go), the
# DLLs the same files as the template's; what the run writes leaves the template as it was.
fresh=$work/prefix
template=$build/wineprefix-template
# (The build's data tools made the template; a test run on its own makes it now.)
[ -f "$template/system.reg" ] || WINEPREFIX=$work/prefix-first MAROVEL_TEST_HOME=$work/first-home \
  timeout 180 "$src/tools/wine-run.sh" --xvfb "$probe" --gtest_list_tests > /dev/null 2>&1
registry_before=$(cat "$template/user.reg" "$template/system.reg" 2>/dev/null | sha256sum)
WINEPREFIX=$fresh MAROVEL_TEST_HOME=$work/fresh-home timeout 180 "$src/tools/wine-run.sh" --xvfb "$probe" \
  --gtest_filter=Watchdog.* --gtest_list_tests > "$work/fresh.txt" 2>&1 || fail "a run in a new prefix failed"
[ -f "$template/system.reg" ] || fail "no template prefix at $template"
documents=$fresh/drive_c/users/$(id -un)/Documents
[ "$(readlink "$documents")" = "$work/fresh-home" ] ||
  fail "the new prefix's $documents leads to \"$(readlink "$documents")\", not to the run's home"
[ "$(stat -c %h "$fresh/user.reg")" = 1 ] || fail "the new prefix's registry is shared with another prefix"
[ "$(stat -c %i "$fresh/drive_c/windows/system32/kernel32.dll")" = \
  "$(stat -c %i "$template/drive_c/windows/system32/kernel32.dll")" ] || fail "the new prefix's DLLs are copies"
[ "$(cat "$template/user.reg" "$template/system.reg" 2>/dev/null | sha256sum)" = "$registry_before" ] ||
  fail "the run in the new prefix changed the template's registry"

# MAROVEL_WINE_WRAP runs the Wine loader under another command (tools/bench.sh --callgrind runs
# callgrind so), its words split on spaces, in both modes; the program's output and status pass
# through it.
wrapper=$work/wrapper
printf '#!/bin/sh\necho "$@" >> "$1"\nshift\nexec "$@"\n' > "$wrapper"
chmod +x "$wrapper"
for mode in headless --xvfb; do
  : > "$work/wrapped.txt"
  flag=(); [ "$mode" = headless ] || flag=("$mode")
  MAROVEL_WINE_WRAP="$wrapper $work/wrapped.txt" timeout 180 "$src/tools/wine-run.sh" "${flag[@]}" "$probe" \
    --gtest_filter=Watchdog.* --gtest_list_tests > "$work/wrapped-out.txt" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || fail "the $mode run under the wrapper ended with $rc"
  grep -q "^$work/wrapped.txt .*wine64 $probe --gtest_filter=Watchdog.\* --gtest_list_tests\$" "$work/wrapped.txt" ||
    fail "the $mode run did not start the loader under the wrapper: $(cat "$work/wrapped.txt")"
  grep -q "CaseThatLeavesAProgramRunning" "$work/wrapped-out.txt" || fail "the $mode run's output did not pass through the wrapper"
done
# A program that ends before it runs names why. Its DLLs failing to load (msvcrt.dll turned off):
# Wine's loader lines reach the caller and the status is the loader's (0xc0000135's low byte).
# Where the caller has silenced all of Wine's lines, or where the loader is ended by a signal (here
# the wrapper ends itself), wine-run says how it ended, how long it ran and how the Wine server
# stood, in both modes.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;msvcrt=d" timeout 180 "$src/tools/wine-run.sh" "$probe" \
  --gtest_list_tests > "$work/no-dll.txt" 2>&1
rc=$?
[ "$rc" -eq 53 ] || fail "the run whose DLL is off ended with $rc, not 53"
grep -q "err:module:.*msvcrt.dll" "$work/no-dll.txt" || fail "the loader did not name the DLL: $(tail -2 "$work/no-dll.txt")"
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;msvcrt=d" timeout 180 "$src/tools/wine-run.sh" \
  "$probe" --gtest_list_tests > "$work/silenced.txt" 2>&1
rc=$?
[ "$rc" -eq 53 ] || fail "the silenced run whose DLL is off ended with $rc, not 53"
grep -q "^wine-run: test_harness.exe ended with 53 after [0-9]*\.[0-9]* s; the Wine server was \(up\|down\) at its start and is \(up\|down\); load " \
  "$work/silenced.txt" || fail "the silent end was not named: $(cat "$work/silenced.txt")"
printf '#!/bin/sh\nkill -KILL $$\n' > "$work/killed"
chmod +x "$work/killed"
for mode in headless --xvfb; do
  flag=(); [ "$mode" = headless ] || flag=("$mode")
  MAROVEL_WINE_WRAP="$work/killed" timeout 180 "$src/tools/wine-run.sh" "${flag[@]}" "$probe" > "$work/killed.txt" 2>&1
  rc=$?
  [ "$rc" -eq 137 ] || fail "the $mode run whose loader was killed ended with $rc, not 137"
  grep -q "^wine-run: test_harness.exe was ended by signal 9 (KILL) after " "$work/killed.txt" ||
    fail "the $mode run did not name the signal: $(cat "$work/killed.txt")"
done

# Wine's server ends with SIGKILL a process whose Unix side takes over a second to go after its
# Windows side has ended (on a loaded machine, a window program's exit). A program killed so after
# its whole GoogleTest result passes with a line that says so; one killed before its last line,
# one that wrote something after the result, and one whose result counts more cases than ran keep
# the kill's 137, in both modes. The wrapper runs the program, passes its output on as told, and
# ends itself with SIGKILL.
printf '%s\n' '#!/bin/bash' 'how=$1; shift' '"$@" > "$0.out"' 'case $how in' \
  'whole) cat "$0.out" ;;' 'cut) head -n -1 "$0.out" ;;' 'after) cat "$0.out"; echo "a line after the result" ;;' \
  'short) grep -v "^\[       OK \]" "$0.out" ;;' 'esac' 'kill -KILL $$' > "$work/after-result"
chmod +x "$work/after-result"
# A tool that is no GoogleTest program passes the same way when its caller names the last line it
# writes on success (MAROVEL_WINE_LAST_LINE): killed after that line it counts as 0 and says so;
# killed with another line last it keeps the 137. Each case: how the wrapper passes the output on,
# the last line the caller names (- for none), and whether the kill counts as passed.
named="a line after the result"
cases=("whole - passed" "cut - killed" "after - killed" "short - killed" "after named passed" "cut named killed")
for mode in headless --xvfb; do
  flag=(); [ "$mode" = headless ] || flag=("$mode")
  for entry in "${cases[@]}"; do
    read -r how line want <<< "$entry"
    last_line=; [ "$line" = named ] && last_line=$named
    result="$work/after-$how-$line.txt"
    MAROVEL_WINE_LAST_LINE="$last_line" MAROVEL_WINE_WRAP="$work/after-result $how" timeout 180 \
      "$src/tools/wine-run.sh" "${flag[@]}" "$probe" --gtest_filter=Toolchain.ZlibRoundTrip > "$result" 2>&1
    rc=$?
    [ "$how" = cut ] || grep -q "^\[  PASSED  \] 1 test\." "$result" ||
      fail "the $mode $how run printed no result: $(cat "$result")"
    expected_last="[  PASSED  ] 1 test."; [ "$line" = named ] && expected_last=$named
    timer_line=no
    grep -qxF "wine-run: test_harness.exe was killed after its last line \"$expected_last\", by Wine's exit timer: counted as status 0" \
      "$result" && timer_line=yes
    if [ "$want" = passed ]; then
      [ "$rc" -eq 0 ] || fail "the $mode $how run (last line named: $line) killed after its result ended with $rc, not 0"
      [ $timer_line = yes ] || fail "the $mode $how run (last line named: $line) killed after its result did not say so: $(cat "$result")"
    else
      [ "$rc" -eq 137 ] || fail "the $mode $how run (last line named: $line) ended with $rc, not the kill's 137"
      [ $timer_line = no ] || fail "the $mode $how run (last line named: $line) was counted as passed"
    fi
  done
done

[ "$failures" -eq 0 ]
