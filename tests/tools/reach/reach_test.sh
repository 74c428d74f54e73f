#!/usr/bin/env bash
# The reach report on a miniature build: a game library, the program, a tool and a test, compiled
# here by the same compiler. A planted function nothing calls fails the check and is named; called
# from the program's start-up it passes; a listed function the program reaches fails the check;
# --prune drops only the stale lines; --new prints the missing ones, each with its reason to give;
# a line whose reason is not one of the README's (a "wire" line among them), a "no caller" line, an
# "api" line or a test's hook no test holds, and a reason naming a program that does not call its
# function, fail the check. The fuzz driver, built in a tree of its own beside the build, is a test;
# without that tree the check says so and passes. A flag's accessor copied into its callers is
# reached through its static variable.
#   reach_test.sh COMPILER WORK_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reach=$here/../../../tools/reach/reach.py
cxx=$1
work=$2
rm -rf "$work"
mkdir -p "$work/game/CMakeFiles/game.dir" "$work/app/CMakeFiles/marovel_4.dir" "$work/tools/t/CMakeFiles/t.dir" \
         "$work/tests/CMakeFiles/test_game.dir" "$work/reach"
compile() { "$cxx" -O2 -g -I"$here/fixture" -c "$@"; }
compile "$here/fixture/lib.cpp" -o "$work/game/CMakeFiles/game.dir/lib.cpp.obj"
compile "$here/fixture/main.cpp" -o "$work/app/CMakeFiles/marovel_4.dir/main.cpp.obj"
compile -DCALL_PLANTED "$here/fixture/main.cpp" -o "$work/main_calls_planted.obj"
compile "$here/fixture/tool.cpp" -o "$work/tools/t/CMakeFiles/t.dir/tool.cpp.obj"
compile "$here/fixture/test.cpp" -o "$work/tests/CMakeFiles/test_game.dir/test.cpp.obj"
cp "$here/fixture/build.ninja" "$work/build.ninja"
# The fuzz tree: the driver's own object and its link line.
fuzz=$work-fuzz
rm -rf "$fuzz" "$fuzz.away"
mkdir -p "$fuzz/tests/fuzz/CMakeFiles/fuzz_driver.dir"
compile "$here/fixture/fuzz.cpp" -o "$fuzz/tests/fuzz/CMakeFiles/fuzz_driver.dir/fuzz.cpp.obj"
touch -d '-1 minute' "$fuzz/tests/fuzz/CMakeFiles/fuzz_driver.dir/fuzz.cpp.obj"
touch "$fuzz/tests/fuzz/fuzz_driver.exe"  # the driver linked (the link itself is not needed)
cp "$here/fixture/fuzz.ninja" "$fuzz/build.ninja"
echo game > "$work/reach/layers.txt"

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
run() { python3 "$reach" --build "$work" --allowed "$work/allowed.txt" "$@"; }

# The functions that stay unreached on purpose (Shape is never made itself, only Square; its
# destructor runs inlined in Square's).
base='# the miniature game
game/lib.cpp: Shape::area() const # api: the area of a plain shape; no game path calls it (no plain shape is ever made)
game/lib.cpp: used_by_test(int) # a test'"'"'s hook: only test_game calls it
game/lib.cpp: used_by_tool(int) # only t calls it
game/lib.cpp: used_by_fuzz(int) # a test'"'"'s hook: only fuzz_driver calls it
'
kept='an out-of-line copy of a member the game uses inline'
printf '%s' "$base" > "$work/allowed.txt"

out=$(run report)
echo "$out"
first=$(head -1 <<<"$out")
[ "$first" = "unreached from the game: 5 functions (1 tools, 3 tests, 1 nothing)" ] || fail "report's first line: $first"
grep -q '^  tests    lib.cpp: used_by_fuzz(int)' <<<"$out" || fail "used_by_fuzz, which the fuzz driver calls, is not classified tests"
grep -q '^  tools    lib.cpp: used_by_tool(int)' <<<"$out" || fail "used_by_tool is not classified tools"
grep -q '^  tests    lib.cpp: used_by_test(int)' <<<"$out" || fail "used_by_test is not classified tests"
grep -q '^  nothing  lib.cpp: planted(int)  (not in the list)' <<<"$out" || fail "planted is not reported as reached by nothing"
# Reached through a static helper, a neighbour in the same object, a vtable, a table of pointers
# a static constructor and inlining: none of them is reported.
for name in 'flag_shown(' 'show_flag(' 'helper(' 'neighbour(' 'used_by_game(' 'inlined_into_game(' 'call_inlined(' 'Square::area' 'only_in_table(' 'registered_at_start(' 'make_square('; do
  if grep -qF "$name" <<<"$out"; then fail "$name is reported although the program reaches it"; fi
done

# A planted function nothing calls fails the check, by name.
if out=$(run check); then fail "the check passes with planted(int) unlisted"; fi
echo "$out"
grep -qF 'unreached and not in' <<<"$out" && grep -qF 'game/lib.cpp: planted(int) (nothing)' <<<"$out" \
  || fail "the check does not name planted(int)"

# --new prints its line; listed, the check passes.
new=$(run new)
[ "$new" = "game/lib.cpp: planted(int) # REASON (reached by nothing)" ] || fail "--new printed: $new"
# Pasted as it is, the line has no reason yet and fails; so does a "wire" line, work still to do,
# and any reason of another wording.
for reason in 'REASON (reached by nothing)' 'wire: the game must call it' 'kept for the fixture'; do
  printf '%sgame/lib.cpp: planted(int) # %s\n' "$base" "$reason" > "$work/allowed.txt"
  if out=$(run check); then fail "the check passes with the reason \"$reason\""; fi
  grep -qF "without a reason the README lists: game/lib.cpp: planted(int) # $reason" <<<"$out" ||
    fail "the check does not name the line with the reason \"$reason\""
done
# A function nothing calls goes: a "no caller" line fails, by name.
printf '%sgame/lib.cpp: planted(int) # no caller: unused\n' "$base" > "$work/allowed.txt"
if out=$(run check); then fail "the check passes with a no caller line"; fi
grep -qF 'as called by nothing (delete the function): game/lib.cpp: planted(int)' <<<"$out" || fail "the check does not name the no caller line"
# A reason names a program that calls the function: one that does not, or no program at all, fails.
for case in 'used_by_tool(int) # only test_game calls it|naming test_game, which does not call it: game/lib.cpp: used_by_tool(int)' \
            'used_by_tool(int) # only the tool calls it|naming the tool, which is no program of the build: game/lib.cpp: used_by_tool(int)' \
            'used_by_fuzz(int) # only t and fuzz_driver call it|naming t, which does not call it: game/lib.cpp: used_by_fuzz(int)' \
            "planted(int) # a test's hook: only test_game calls it|naming test_game, which does not call it: game/lib.cpp: planted(int)" \
            "planted(int) # a test's hook|as a test's hook but no test calls it: game/lib.cpp: planted(int)"; do
  line=${case%%|*}
  name=${line%% # *}
  grep -vF "game/lib.cpp: $name #" <<<"$base" > "$work/allowed.txt" || true
  printf 'game/lib.cpp: %s\n' "$line" >> "$work/allowed.txt"
  grep -qF 'game/lib.cpp: planted(int)' "$work/allowed.txt" || printf 'game/lib.cpp: planted(int) # %s\n' "$kept" >> "$work/allowed.txt"
  if out=$(run check); then fail "the check passes with the line \"$line\""; fi
  grep -qF "${case#*|}" <<<"$out" || fail "the check does not name the line \"$line\": $out"
done
# Without the fuzz tree the check says so, and does not hold the lines naming the fuzz driver.
printf '%sgame/lib.cpp: planted(int) # %s\n' "$base" "$kept" > "$work/allowed.txt"
run check >/dev/null || fail "the check fails with the fuzz tree built"
mv "$fuzz" "$fuzz.away"
out=$(run check) || fail "the check fails without the fuzz tree: $out"
grep -qF "holds no fuzz driver" <<<"$out" || fail "the check does not say the fuzz tree is absent"
mv "$fuzz.away" "$fuzz"
# ... and so while the tree is being built (an object newer than its driver may be half written).
touch -d '-2 minutes' "$fuzz/tests/fuzz/fuzz_driver.exe"
out=$(run check) || fail "the check fails while the fuzz tree is being built: $out"
grep -qF "its driver is not linked yet" <<<"$out" || fail "the check does not say the fuzz tree is being built"
touch "$fuzz/tests/fuzz/fuzz_driver.exe"
# An "api" line holds only a function a test calls; the fuzz driver's count.
sed 's/used_by_fuzz(int) # .*/used_by_fuzz(int) # api: the fuzzed rule; no game path calls it/' "$work/allowed.txt" > "$work/allowed2.txt"
python3 "$reach" --build "$work" --allowed "$work/allowed2.txt" check >/dev/null || fail "the check fails with an api line the fuzz driver holds"
printf '%sgame/lib.cpp: planted(int) # api: the fixture'"'"'s planted rule; no game path calls it\n' "$base" > "$work/allowed.txt"
if out=$(run check); then fail "the check passes with an api line no test holds"; fi
grep -qF 'as api but no test calls it: game/lib.cpp: planted(int)' <<<"$out" || fail "the check does not name the untested api line"
sed -e 's/used_by_test(int) # .*/used_by_test(int) # api: the tester'"'"'s rule; no game path calls it/' \
    -e "s/planted(int) # .*/planted(int) # $kept/" "$work/allowed.txt" > "$work/allowed2.txt"
mv "$work/allowed2.txt" "$work/allowed.txt"
run check >/dev/null || fail "the check fails with an api line a test holds"
printf '%sgame/lib.cpp: planted(int) # %s\n' "$base" "$kept" > "$work/allowed.txt"
run check >/dev/null || fail "the check fails with every unreached function listed"

# Called from the program's start-up, the planted function passes unlisted ...
cp "$work/main_calls_planted.obj" "$work/app/CMakeFiles/marovel_4.dir/main.cpp.obj"
printf '%s' "$base" > "$work/allowed.txt"
run check || fail "the check fails though the program calls planted(int)"
# ... and listed, it fails as reached.
printf '%sgame/lib.cpp: planted(int) # %s\n' "$base" "$kept" > "$work/allowed.txt"
if out=$(run check); then fail "the check passes with a reached function listed"; fi
echo "$out"
grep -qF 'but reached by the game now: game/lib.cpp: planted(int)' <<<"$out" || fail "the check does not name the reached planted(int)"

# --prune drops the reached line and one whose function is gone, and keeps every other byte.
printf '# the miniature game\r\ngame/lib.cpp: Shape::area() const   # api: a plain shape'"'"'s area  \ngame/lib.cpp: planted(int) # kept\ngame/lib.cpp: gone(int) # renamed long ago\n\n# a comment line\ngame/lib.cpp: used_by_test(int) # a test'"'"'s hook\ngame/lib.cpp: used_by_fuzz(int) # a test'"'"'s hook\ngame/lib.cpp: used_by_tool(int) # only the tool' > "$work/allowed.txt"
if out=$(run check); then fail "the check passes with a gone function listed"; fi
grep -qF 'but no longer exists: game/lib.cpp: gone(int)' <<<"$out" || fail "the check does not name the gone function"
run prune
expected=$(printf '# the miniature game\r\ngame/lib.cpp: Shape::area() const   # api: a plain shape'"'"'s area  \n\n# a comment line\ngame/lib.cpp: used_by_test(int) # a test'"'"'s hook\ngame/lib.cpp: used_by_fuzz(int) # a test'"'"'s hook\ngame/lib.cpp: used_by_tool(int) # only the tool' | od -c)
[ "$(od -c < "$work/allowed.txt")" = "$expected" ] || { fail "--prune changed more than the stale lines"; cat -A "$work/allowed.txt"; }
run check >/dev/null || fail "the check fails after --prune"

if [ $fails -ne 0 ]; then echo "$fails failure(s)"; exit 1; fi
echo "reach: all cases pass"
