#!/usr/bin/env bash
# The set-up script on a machine it has not seen: a copy of tools/setup.sh runs with stand-ins
# for dpkg, dpkg-query, apt-get, sudo and id on a PATH of its own, and a stand-in dependency build, so
# nothing on this machine is installed or changed. Each case checks what the script asked for.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

# The tree the copied script sees: itself, a stand-in dependency build and the toolchain files
# its cache key reads.
mkdir -p "$work/tree/tools" "$work/tree/cmake"
cp "$src/tools/setup.sh" "$work/tree/tools/"
cp "$src"/cmake/toolchain-*.cmake "$work/tree/cmake/"
cat >"$work/tree/tools/build-deps.sh" <<'SH'
#!/usr/bin/env bash
echo "build-deps ran" >>"$STANDIN_LOG"
SH
chmod +x "$work/tree/tools/setup.sh" "$work/tree/tools/build-deps.sh"

# Stand-ins. dpkg-query knows every package but the ones in STANDIN_MISSING, and, like the real
# one, fails when any is unknown.
mkdir -p "$work/standin"
cat >"$work/standin/dpkg-query" <<'SH'
#!/usr/bin/env bash
status=0
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  case " ${STANDIN_MISSING:-} " in
    *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
    *) echo "$p install ok installed" ;;
  esac
done
exit $status
SH
# dpkg knows the i386 architecture (for 32-bit Wine) unless STANDIN_NO_I386 is set.
cat >"$work/standin/dpkg" <<'SH'
#!/usr/bin/env bash
case "$1" in
  --print-foreign-architectures) [ -n "${STANDIN_NO_I386:-}" ] || echo i386 ;;
  *) echo "dpkg $*" >>"$STANDIN_LOG" ;;
esac
SH
cat >"$work/standin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STANDIN_LOG"
SH
cat >"$work/standin/sudo" <<'SH'
#!/usr/bin/env bash
echo "sudo $1" >>"$STANDIN_LOG"
exec "$@"
SH
cat >"$work/standin/id" <<'SH'
#!/usr/bin/env bash
echo "${STANDIN_UID:-1000}"
SH
chmod +x "$work/standin/"*

# A PATH with only the tools the script needs besides the stand-ins, so a real sudo or apt-get
# on this machine is never found.
mkdir -p "$work/bin"
for tool in bash env cat awk grep sha256sum cut dirname tee mkdir rm; do
  real=$(command -v "$tool") || { echo "setup_test: $tool not found"; exit 1; }
  ln -s "$real" "$work/bin/$tool"
done

# The apt configuration the script reads: a deb-src entry already there unless a case removes it.
mkdir -p "$work/apt/sources.list.d"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"

# run_setup UID MISSING WITH_SUDO [NO_I386]: runs the copied script; its output goes to $work/out.
run_setup() {
  local path="$work/bin"
  rm -rf "$work/standin_path" && mkdir -p "$work/standin_path"
  for s in dpkg dpkg-query apt-get id; do ln -s "$work/standin/$s" "$work/standin_path/$s"; done
  [ "$3" = yes ] && ln -s "$work/standin/sudo" "$work/standin_path/sudo"
  : >"$work/log"
  env -i PATH="$work/standin_path:$path" HOME="$work/home" STANDIN_LOG="$work/log" \
      STANDIN_UID="$1" STANDIN_MISSING="$2" STANDIN_NO_I386="${4:-}" MAROVEL_CACHE="$work/cache" MAROVEL_APT_ETC="$work/apt" \
      bash "$work/tree/tools/setup.sh" >"$work/out" 2>&1
  status=$?
}

case="root, one package missing"
run_setup 0 "xauth" no
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
grep -q '^apt-get install .*xauth' "$work/log" || fail "no install of xauth asked: $(cat "$work/log")"
grep -q '^apt-get install .*wine64' "$work/log" && fail "installed packages asked again"
grep -q 'build-deps ran' "$work/log" || fail "the dependency build did not run"
grep -q 'xauth' "$work/out" || fail "the script did not say what it installs"

case="user with sudo, two packages missing"
run_setup 1000 "cmake sox" yes
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
grep -q '^sudo apt-get' "$work/log" || fail "apt-get not run through sudo: $(cat "$work/log")"
grep -q '^apt-get install .*cmake.*sox' "$work/log" || fail "no install of cmake and sox: $(cat "$work/log")"

case="user without sudo, one package missing"
run_setup 1000 "ccache" no
[ $status -ne 0 ] || fail "exit status 0 although nothing could be installed"
grep -q '^apt-get' "$work/log" && fail "apt-get run without root"
grep -q 'build-deps ran' "$work/log" && fail "the dependency build ran with packages missing"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "expected one line, got: $(cat "$work/out")"
grep -q 'ccache.*apt-get install ccache' "$work/out" || fail "the line names neither package nor command: $(cat "$work/out")"

case="everything installed"
run_setup 1000 "" no
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
grep -q '^apt-get' "$work/log" && fail "apt-get run with nothing missing"
grep -q 'build-deps ran' "$work/log" || fail "the dependency build did not run"

case="root, no i386 architecture"
run_setup 0 "" no yes
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
grep -q '^dpkg --add-architecture i386' "$work/log" || fail "the i386 architecture was not added: $(cat "$work/log")"
grep -q '^apt-get update' "$work/log" || fail "source lists not updated after adding i386"

case="user without sudo, no i386 architecture"
run_setup 1000 "" no yes
[ $status -ne 0 ] || fail "exit status 0 although the architecture could not be added"
grep -q '^dpkg\|^apt-get' "$work/log" && fail "dpkg or apt-get run without root: $(cat "$work/log")"
grep -q 'dpkg --add-architecture i386 && apt-get update' "$work/out" || fail "the command to run is not named: $(cat "$work/out")"

case="root, no deb-src entry"
rm "$work/apt/sources.list"
run_setup 0 "" no
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
grep -qs 'deb-src' "$work/apt/sources.list.d/marovel-src.sources" || fail "no deb-src entry written"
grep -q '^apt-get update' "$work/log" || fail "source lists not updated"

if [ $failures -gt 0 ]; then echo "setup_test: $failures failure(s)"; exit 1; fi
echo "setup_test: all cases passed"
