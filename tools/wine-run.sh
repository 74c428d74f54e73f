#!/usr/bin/env bash
# Runs a Windows test or benchmark program under wine64 in the build folder's own Wine prefix.
#   wine-run.sh [--retry] [--xvfb|--display] PROGRAM.exe [ARGS...]
# --xvfb starts a private X server for the program (window and Direct3D tests) and stops it after;
# --display shows the program on the user's own display, with the user's own home (playing);
# --retry runs a headless program once more when it fails (build steps: their tools are
# deterministic, and Wine on a loaded machine has now and then ended one early without a word).
# The prefix is created on first use, as a copy of the build folder's template prefix (one
# wineboot a build folder, however many prefixes its tests use); a persistent wineserver keeps
# later starts fast.
set -u
here=$(cd "$(dirname "$0")" && pwd)
mode=headless
retry=
if [ "${1:-}" = --retry ]; then retry=1; shift; fi
case "${1:-}" in
  --xvfb) mode=xvfb; shift ;;
  --display) mode=display; MAROVEL_KEEP_HOME=1; shift ;;
esac
exe=$1; shift
# MAROVEL_WINE_WRAP: a command the Wine loader runs under (a profiler: tools/bench.sh --callgrind),
# words split on spaces.
read -r -a wrap <<< "${MAROVEL_WINE_WRAP:-}"

build=${MAROVEL_BUILD_DIR:-$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}
# Window programs get a prefix of their own and run one at a time, each with a fresh Wine
# server: Wine's desktop process lives on the X display of the program that started it, so a
# headless program must not start it for them, and none may inherit one whose X server is gone.
# MAROVEL_WINDOW_PREFIX names another prefix for the window programs alone, for a script that
# runs both kinds and goes side by side with other window programs.
if [ $mode = xvfb ]; then
  export WINEPREFIX=${WINEPREFIX:-${MAROVEL_WINDOW_PREFIX:-$build/wineprefix-window}}
else
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
fi
# Wine's own messages stay out of the programs' output, but for the loader's: a program whose DLLs
# fail to load or start ends before it runs, and without them it would end without a word.
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
export WINEARCH=win64
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# Sound goes to a file sink so DirectSound gets a real device on machines without a sound card.
# Window and headless programs run side by side, so each kind has its own home: the user's
# Documents folder (the log and the saves) is a link into it, and one test must not read
# another's log.
if [ -z "${MAROVEL_KEEP_HOME:-}" ]; then
  if [ $mode = xvfb ]; then export HOME="${MAROVEL_TEST_HOME:-$build/test-home}"; else export HOME="$build/test-home-headless"; fi
  # The program finds the sound sink through it.
  export MAROVEL_TEST_HOME="$HOME"
  if [ ! -f "$HOME/.asoundrc" ]; then
    mkdir -p "$HOME"
    cat > "$HOME/.asoundrc" <<ASOUND
pcm.!default { type file slave.pcm "nullpcm" file "$HOME/sound-out.raw" format "raw" }
pcm.nullpcm { type null }
ASOUND
  fi
fi

server_up() {
  [ -d "$WINEPREFIX" ] || return 1
  local id sock
  id=$(stat -c '%d %i' "$WINEPREFIX") || return 1
  set -- $id
  sock=$(printf 'server-%x-%x/socket' "$1" "$2")
  # Debian's Wine keeps the server folder under a random /tmp/wine-* name.
  for s in /tmp/.wine-"$(id -u)"/$sock /tmp/wine-*/$sock; do
    [ -S "$s" ] && return 0
  done
  return 1
}

mkdir -p "$(dirname "$WINEPREFIX")"
if [ $mode = xvfb ]; then
  exec 8>"$WINEPREFIX.display.lock"
  flock 8
  fifo=$(mktemp -u); mkfifo "$fifo"
  # MAROVEL_XVFB_SCREEN: another screen (WIDTHxHEIGHTxDEPTH) for a test that needs room around the
  # game's window.
  screen=${MAROVEL_XVFB_SCREEN:-1280x720x24}
  case "$screen" in
    [0-9]*x[0-9]*x[0-9]*) ;;
    *) echo "wine-run: MAROVEL_XVFB_SCREEN is not WIDTHxHEIGHTxDEPTH: $screen" >&2; exit 2 ;;
  esac
  Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$fifo" >/dev/null 2>&1 8>&- &
  xpid=$!
  read -r -t 20 disp < "$fifo"; rm -f "$fifo"
  if [ -z "${disp:-}" ]; then echo "wine-run: Xvfb did not start" >&2; kill $xpid 2>/dev/null; exit 1; fi
  export DISPLAY=":$disp"
elif [ $mode = headless ]; then
  unset DISPLAY
fi
# A program that ends in failure without a word of its own says how it ended, so that one such end
# names its cause: its status (the signal that ended it, by name), how long it ran, whether the
# prefix's Wine server was up at its start and still is, the machine's load and the memory left.
# The kernel's line about a process it ended for want of memory follows, where it can be read.
#   ended_how NAME STATUS START_NS SERVER_AT_START
ended_how() {
  local name=$1 rc=$2 took how server_now load memory oom
  took=$(( ($(date +%s%N) - $3) / 1000000 ))
  how="ended with $rc"
  [ "$rc" -gt 128 ] && how="was ended by signal $((rc - 128)) ($(kill -l "$((rc - 128))" 2>/dev/null))"
  server_now=down; server_up && server_now=up
  load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)
  memory=$(awk '/^MemAvailable:/ {printf "%d MB", $2 / 1024}' /proc/meminfo 2>/dev/null)
  echo "wine-run: $name $how after $((took / 1000)).$(printf '%03d' $((took % 1000))) s;" \
    "the Wine server was $4 at its start and is $server_now; load $load; $memory available" >&2
  oom=$(dmesg 2>/dev/null | grep -iE 'out of memory|oom-kill|killed process' | tail -3)
  [ -z "$oom" ] || echo "wine-run: the kernel: $oom" >&2
}

# Wine's server gives a process whose Windows side has ended (ExitProcess: its connection to the
# server closed) one second for its Unix side to end (the shared libraries' exit handlers: Mesa's
# software rasterizer and shader-cache threads, then the kernel's unmapping of the address space)
# and then ends it with SIGKILL. On a loaded machine a program that has printed its whole result
# can take longer and so end with 137. Such an end counts as the program's own status 0 only when
# its output shows it had finished: the last line it wrote is GoogleTest's "[  PASSED  ] N tests."
# and N cases ran and passed, or, for a tool whose caller names the last line it writes when it
# succeeds in MAROVEL_WINE_LAST_LINE (battlesim's "invariants hold"), that line. A program killed
# before that line, one that wrote anything after it, one whose count is short, or one the kernel
# ended for want of memory keeps its 137. Answers 0 when the kill is Wine's exit timer's (and says
# so on stderr), 1 otherwise.
#   killed_after_result NAME OUTPUT_FILE
killed_after_result() {
  local name=$1 copy=$2 last passed ran
  [ -f "$copy" ] || return 1
  last=$(tr -d '\r' < "$copy" | grep -v '^[[:space:]]*$' | tail -1)
  if [ -z "${MAROVEL_WINE_LAST_LINE:-}" ] || [ "$last" != "$MAROVEL_WINE_LAST_LINE" ]; then
    [[ "$last" =~ ^\[\ \ PASSED\ \ \]\ ([0-9]+)\ tests?\.$ ]] || return 1
    passed=${BASH_REMATCH[1]}
    ran=$(tr -d '\r' < "$copy" | grep -c '^\[       OK \] ')
    [ "$passed" -gt 0 ] && [ "$ran" -eq "$passed" ] || return 1
    grep -q '^\[  FAILED  \]' "$copy" && return 1
  fi
  dmesg 2>/dev/null | grep -iE 'oom-kill|killed process' | grep -q "${name:0:15}" && return 1
  echo "wine-run: $name was killed after its last line \"$last\", by Wine's" \
    "exit timer: counted as status 0" >&2
  return 0
}

# A new prefix as the tests want it: wineboot, the fonts, no crash dialog.
make_prefix() {
  "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&- 8>&- 7>&-
  "$wineserver" -w
  # Debian's Wine does not find its own fonts; GDI+ needs them to draw text (IPA fonts for Japanese).
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  for f in /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf \
           /usr/share/fonts/opentype/ipafont-*/*.ttf; do
    [ -f "$f" ] && ln -sf "$f" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # The game's number columns ask for the language's monospace face, which a test machine does
  # not have: without a named stand-in Wine's fallback for it follows the order it finds the fonts
  # in, and the columns came out in another face on another machine. DejaVu Sans Mono stands in.
  "$loader" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Lucida Console' /t REG_SZ /d 'DejaVu Sans Mono' /f \
    </dev/null >/dev/null 2>&1 9>&- 8>&- 7>&-
  # A crash must end the test, not wait on a dialog.
  "$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&- 8>&- 7>&-
  # The tests' prefixes draw Direct3D on the program's own thread. With Wine's command stream
  # thread the program's thread spins on a core while it waits for that thread to draw a frame:
  # on a loaded two-core machine the game has stood so for minutes, one frame in ten seconds.
  if [ "${1:-}" = tests ]; then
    "$loader" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&- 8>&- 7>&-
  fi
  "$wineserver" -w
}

# The build folder's template prefix, made once for this Wine (its version and the date of its
# wine.inf: another Wine would update a copy's files in place on its first start), and copied
# into $WINEPREFIX. Wine only reads its program files (the DLLs, programs, drivers and code
# pages, nearly all of a prefix's 1.3 GB), so the copy links them; the registry, the .ini files
# and the user's folders are its own. The user's folders (Documents: the log and the saves) are
# links to the home the prefix was made in: the copy's point to this run's home.
template=
[ -f "$build/CMakeCache.txt" ] && template=$build/wineprefix-template
# The recipe's number goes up when make_prefix makes another prefix.
template_key() { echo "recipe 3 $("$loader" --version 2>/dev/null) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"; }
copy_template() {
  [ -n "$template" ] || return 1
  local key made_home=$template.home
  key=$(template_key)
  (
    flock 7
    if [ "$(cat "$template/.marovel-template" 2>/dev/null)" != "$key" ]; then
      rm -rf "$template" "$template.new" "$made_home"
      mkdir -p "$made_home"
      (export WINEPREFIX="$template.new" HOME="$made_home"; unset DISPLAY; make_prefix tests) || exit 1
      [ -f "$template.new/system.reg" ] || exit 1
      echo "$key" > "$template.new/.marovel-template"
      mv "$template.new" "$template" || exit 1
    fi
    cp -a --link "$template" "$WINEPREFIX" || exit 1
    rm -f "$WINEPREFIX/.marovel-template"
    # Every file but the program files gets a copy of its own.
    cd "$WINEPREFIX" || exit 1
    find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.nls' \
        -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.vxd' \
        -o -iname '*.msstyles' -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.mui' \) -print0 |
      while IFS= read -r -d '' f; do cp -p --remove-destination "$template/$f" "$f" || exit 1; done || exit 1
    find drive_c/users -type l -print0 |
      while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        case "$target" in
          "$made_home"|"$made_home"/*) ln -sfn "$HOME${target#"$made_home"}" "$link" || exit 1 ;;
        esac
      done
  ) 7>"$template.lock" 9>&- 8>&-
}

(
  flock 9
  if [ ! -f "$WINEPREFIX/.marovel-ready-3" ]; then
    rm -rf "$WINEPREFIX"
    # The player's own prefix (--display) is made as Wine makes one, for the player's home.
    if [ $mode = display ] || ! copy_template; then
      rm -rf "$WINEPREFIX"
      if [ $mode = display ]; then make_prefix; else make_prefix tests; fi
    fi
    touch "$WINEPREFIX/.marovel-ready-3"
  fi
  if ! server_up; then
    # Warm up with every stream on /dev/null: the services started now must not inherit
    # the pipes of the test runner.
    "$wineserver" -p30 </dev/null >/dev/null 2>&1 9>&- 8>&-
    "$loader" cmd /c exit </dev/null >/dev/null 2>&1 9>&- 8>&-
  fi
) 9>"$WINEPREFIX.lock"

if [ $mode = display ]; then
  exec "$loader" "$exe" "$@"
elif [ $mode = xvfb ]; then
  # Everything the program starts (a game a driver plays, Wine's desktop process, a Unix program
  # started from Windows) inherits this mark and the caller's output. When the program ends
  # (its watchdog, a failed check, a crash), whatever of it is still running would hold that
  # output open and keep the caller waiting: ended by its id once the Wine server is gone.
  mark="MAROVEL_WINE_RUN=$$.$(date +%s%N)"
  marked() {
    grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
  }
  server_at_start=down; server_up && server_at_start=up
  started=$(date +%s%N)
  # The output goes straight on; a copy is kept to read how a killed program had ended.
  copy=$(mktemp)
  env "$mark" "${wrap[@]}" "$loader" "$exe" "$@" 8>&- > >(tee "$copy")
  rc=$?
  tee_pid=$!
  # A window program's output goes straight on; one ended by a signal is named.
  [ "$rc" -le 128 ] || ended_how "$(basename "$exe")" "$rc" "$started" "$server_at_start"
  "$wineserver" -k 2>/dev/null
  # The server's end takes its processes with it within a moment.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(marked)
    [ -z "$left" ] && break
    sleep 0.5
  done
  if [ -n "$left" ]; then
    echo "wine-run: $(basename "$exe") ended with $rc; ending what it left running:" $left >&2
    kill -KILL $left 2>/dev/null
  fi
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  # The copy is whole once what held the output has ended.
  for _ in $(seq 50); do kill -0 "$tee_pid" 2>/dev/null || break; sleep 0.1; done
  if [ "$rc" -eq 137 ] && ! kill -0 "$tee_pid" 2>/dev/null && killed_after_result "$(basename "$exe")" "$copy"; then
    rc=0
  fi
  rm -f "$copy"
  exit $rc
fi

# A headless program that makes a window starts Wine's desktop process, which inherits the
# program's output and outlives it while other programs of the prefix use it: a caller reading
# that output (ctest, a golden script's pipe) would wait for the desktop to end. The program
# writes to files of this run instead, passed on when it ends (or when this run is stopped).
out=$(mktemp) err=$(mktemp)
pass_on() { cat "$out"; cat "$err" >&2; rm -f "$out" "$err"; }
trap 'pass_on; exit 143' TERM
trap 'pass_on; exit 130' INT
run_once() {
  local server_at_start=down started rc
  server_up && server_at_start=up
  started=$(date +%s%N)
  "${wrap[@]}" "$loader" "$exe" "$@" >"$out" 2>"$err"
  rc=$?
  local silent=no
  [ -s "$out" ] || [ -s "$err" ] || silent=yes
  [ $rc -eq 137 ] && cp "$out" "$out.copy"
  pass_on
  if [ $rc -ne 0 ] && { [ $rc -gt 128 ] || [ $silent = yes ]; }; then
    ended_how "$(basename "$exe")" "$rc" "$started" "$server_at_start"
  fi
  if [ $rc -eq 137 ] && killed_after_result "$(basename "$exe")" "$out.copy"; then rc=0; fi
  rm -f "$out.copy"
  out=$(mktemp) err=$(mktemp)
  return $rc
}
run_once "$@"
rc=$?
if [ $rc -ne 0 ] && [ -n "$retry" ]; then
  echo "wine-run: $(basename "$exe") exited with $rc; running it once more" >&2
  run_once "$@"
  rc=$?
fi
rm -f "$out" "$err"
exit $rc
