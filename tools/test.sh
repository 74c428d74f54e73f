#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine (window tests get their own X server).
#   tools/test.sh [ctest arguments...]     e.g. tools/test.sh -R foundation
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" x86_64
build=${MAROVEL_BUILD_ROOT:-$root/build}/x86_64
cd "$build"
# Under CI a test that fails is run once more, so that one lost try does not lose the whole run
# (Wine on a loaded machine has now and then killed a program after its tests passed). A pass on
# the second try is not a pass: .ci/run's closing lines (tools/ctest-tally.sh) name each such test,
# "passed on retry: NAME", as a fault to find.
# With no arguments, every test but the shipped program's (label "shipped": those play the package
# that tools/package.sh makes, and .ci/run runs them after it).
whole_suite=no
if [ $# -eq 0 ]; then whole_suite=yes; set -- -LE shipped; fi
# With the whole suite, the fuzz pass's own tree builds meanwhile at the lowest priority: the
# played games leave a core partly idle, and the build takes only what they leave.
fuzz_build=
if [ $whole_suite = yes ]; then
  nice -n 19 "$root/tools/fuzz.sh" --build-only > "$build/fuzz-build.log" 2>&1 &
  fuzz_build=$!
  trap '[ -n "$fuzz_build" ] && kill "$fuzz_build" 2>/dev/null || true' EXIT
fi
ctest --output-on-failure --timeout 300 -j "$(nproc)" ${CI:+--repeat until-pass:2} "$@"
# The decoders of outside data, fed mutated inputs: the short pass, with the whole suite only
# (tools/fuzz.sh runs long ones).
if [ $whole_suite = yes ]; then
  if ! wait "$fuzz_build"; then cat "$build/fuzz-build.log"; fuzz_build=; exit 1; fi
  fuzz_build=
  "$root/tools/fuzz.sh" --short
fi
