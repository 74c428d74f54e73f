#!/usr/bin/env bash
# battlesim play goldens: the scenarios of tests/battle/play/ drawn under Xvfb through the real
# battle view and HUD, their chosen frames (or parts of them) matching the pictures of
# tests/battle/play/golden/ by the tools' one picture rule (battlesim compare): the radar in the
# corner (mode 2) and over the whole screen (mode 3) with its unit icons and the player's ping
# ring, the alert at full, a notice box with two items, the battle log's history window in
# serial order, a blow on the demo floor's field with its damage number rising over the struck
# unit (two frames apart) and once it has played out (the demo battle's
# frames, shaken hits among them, are skirmish_golden.sh's); the boss framed by the look the
# scripts start before a boss fight (a narrower field of view and the boss light), once it has
# played out; the operation guide over the battle; the time stop: the actors inverted as it
# starts, frozen as they were a while later, and in their colours and moving once it has run out
# (play_time_stop); an enemy's own aura of 0.7 across drawn at that size once a condition it
# held has run out and the view was handed its auras again (play_aura); the demo's march
# (demo/battle/march.json) with the whole HUD set up: the player panel, two valets sliding into
# their rows under the DP panel's two layers, the MP pips, the TP and floor corners, the scope of
# kind 1, darkness 0.5, the miasma's third level and an element icon mid-rise over the player;
# then the party mid-step (the scout running beside the player, frame 215) and the enemy dying
# (its state motion and fade, frame 294); the HUD's numbers (play_numbers): the player panel at
# 388/540 and two valets' at 96/217 and 388/540 in the small digits with their slash, every digit
# among them, and the DP panel with its caption at 50% over two layers and at 100% over three,
# the percentage above the bars inside the panel's frame; a walk skill driven through the battle's main object
# as the game drives it (play_walk_skill: the follow-up hands the walk to the main object's
# auto-walk, as drive_walk_skill does without a window), at the walk's end: the player on its
# last cell, the two companions he traded places with on the cells behind him, the enemy where
# it stood;
# and, read back, the log ticker's band over a grey backdrop, the player panel's HP gauge rolling
# down (in the march down to the warning share) and the march's caption text in its band, gone
# once its owner is; a floor filled by the scripts' set-up functions, whose stops, shown traps
# and items differ from the bare floor at their cells; and, from the run's log, a hazard's sound
# heard for the unit on the screen and not for the one off it.
#   golden_pictures.sh WINE_RUN BATTLESIM REPO_ROOT DEMO_DIR OUT_DIR [pictures|checks]
# "pictures" plays only the scenarios compared with golden pictures, "checks" only the read-back
# checks, the filled floor, the hazard's sound and the refused command lines (ctest runs the two
# side by side);
# without it, both. With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead
# (tools/golden.sh).
set -euo pipefail
# The last line battlesim writes when a run succeeds: a window run that Wine's exit timer ends
# after it counts as passed (tools/wine-run.sh).
export MAROVEL_WINE_LAST_LINE="invariants hold"
run=$1 tool=$2 root=$3 data=$4/data out=$5 part=${6:-all}
case "$part" in all|pictures|checks) ;; *) echo "golden_pictures.sh: unknown part \"$part\"" >&2; exit 2 ;; esac
want() { [ "$part" = all ] || [ "$part" = "$1" ]; }
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
source "$(dirname "${BASH_SOURCE[0]}")/../golden_run.sh"
golden=$root/tests/battle/play/golden
# A scenario of tests/battle/play/, else one of the demo's battles (demo/battle/).
scenario() {
  if [ -f "$root/tests/battle/play/$1.json" ]; then echo "$root/tests/battle/play/$1.json"
  else echo "$root/demo/battle/$1.json"; fi
}
mkdir -p "$golden"
# Each entry: scenario, then its frames as battlesim play takes them (N or N:X:Y:W:H).
entries=(
  "play_radar 12:880:500:400:220,32:352:208:600:304,95:0:0:320:180,230:512:296:256:128"
  "play_history 60:200:100:880:140"
  "play_attack 44:560:320:160:100,60:560:320:160:100,84:480:240:320:240"
  "play_look_boss 120"
  "play_guide 70"
  "play_time_stop 125,160,219"
  "play_walk_skill 200:320:180:720:360"
  "play_aura 100:560:240:240:180"
  "play_numbers 75:0:0:320:130,160:0:0:320:130"
  "march 20:0:0:520:140,101:0:0:520:140,102:1100:0:180:100,103:480:160:320:280,191:0:0:320:60,215:480:200:320:280,294:880:300:400:200"
)
fail=0
pairs=()
want pictures || entries=()
for entry in "${entries[@]}"; do
  read -r name frames <<< "$entry"
  mkdir -p "$out/$name"
  if ! "$run" --xvfb "$tool" play --data "$(win "$data")" --frames "$frames" --out "$(win "$out/$name")" \
    "$(win "$(scenario "$name")")" > "$out/$name.log" 2>&1; then
    echo "$name: battlesim play failed"; tail -5 "$out/$name.log"; fail=1; continue
  fi
  for spec in ${frames//,/ }; do
    golden_picture "$out/$name/$(printf 'frame_%04d.png' "${spec%%:*}")" "$golden" \
      "$(printf '%s_%04d.png' "$name" "${spec%%:*}")" "$out"
  done
done

# The walk's end as play_walk_skill's run logs it: the main object's auto-walk took its three
# steps, and at frame 243 the player stands on the walk's last cell, the companions on the cells
# they traded with him, the enemy where it stood, facing as it did.
if want pictures && [ -f "$out/play_walk_skill.log" ]; then
  for line in "auto-walk starts, 3 steps" "auto-walk ends" "f243 unit 0x20000001 id=0x10000001 cell=(32,7)" \
    "f243 unit 0x20000002 id=0x10000010 cell=(30,7)" "f243 unit 0x20000003 id=0x10000002 cell=(31,7)" \
    "f243 unit 0x20000004 id=0x11000030 cell=(35,9) facing=6"; do
    tr -d '\r' < "$out/play_walk_skill.log" | grep -qF "$line" ||
      { echo "play_walk_skill: the run's log has no \"$line\""; fail=1; }
  done
fi

# Read-back checks, where a picture would hold Wine's font or where the change over frames is the
# point. The log ticker: over a grey backdrop (0x808080) the band halves the grey (alpha 0x80)
# from the bottom to 120 pixels up, with white text on its left; above the band's soft edge the
# grey is untouched; frame 20 has the band across the screen, frame 30 (the narrowing token held)
# leaves the right part free. The player panel: its HP gauge (y 33-37 from x 136) is lit to the
# right end at 600 of 616, and as the HP rolls down to 150 it goes dark from the right, frame by
# frame.
# Each check: scenario, frame, region X:Y:W:H, then the lowest and highest value every channel
# may take, or "white" (some pixel of the region is white in every channel), or "lit" (every
# pixel of the region is at least 0x80 in some channel).
checks=(
  "play_ticker 20 0:540:1280:20 0x78 0x88"
  "play_ticker 20 1100:620:180:100 0x38 0x48"
  "play_ticker 20 0:640:400:80 white"
  "play_ticker 30 1000:620:50:100 0x38 0x48"
  "play_ticker 30 1100:620:180:100 0x78 0x88"
  "play_panels 30 140:35:4:1 lit"
  "play_panels 30 240:35:4:1 lit"
  "play_panels 40 200:35:4:1 lit"
  "play_panels 40 240:35:4:1 0x00 0x10"
  "play_panels 60 170:35:4:1 lit"
  "play_panels 60 200:35:4:1 0x00 0x10"
  "play_panels 90 140:35:4:1 lit"
  "play_panels 90 170:35:4:1 0x00 0x10"
  "march 101 560:50:160:25 white"
  "march 191 560:50:160:25 0x00 0x50"
  "march 101 240:35:4:1 lit"
  "march 110 240:35:4:1 0x00 0x10"
  "march 110 200:35:4:1 lit"
  "march 120 200:35:4:1 0x00 0x10"
  "march 120 140:35:4:1 lit"
  "march 191 170:35:4:1 0x00 0x10"
  "march 191 140:35:4:1 lit"
)
want checks || checks=()
for name in play_ticker play_panels march; do
  want checks || continue
  frames=()
  for check in "${checks[@]}"; do
    read -r scenario frame _ <<< "$check"
    [ "$scenario" = "$name" ] && [[ " ${frames[*]} " != *" $frame "* ]] && frames+=("$frame")
  done
  list=${frames[*]}
  mkdir -p "$out/$name"
  if ! "$run" --xvfb "$tool" play --data "$(win "$data")" --frames "${list// /,}" --out "$(win "$out/$name")" \
    "$(win "$(scenario "$name")")" > "$out/$name.log" 2>&1; then
    echo "$name: battlesim play failed"; tail -5 "$out/$name.log"; fail=1; continue
  fi
  # One read of every region of a frame: "FRAME:X:Y:W:H min=0xRRGGBB max=0xRRGGBB" lines.
  for frame in "${frames[@]}"; do
    regions=()
    for check in "${checks[@]}"; do
      read -r scenario f region _ <<< "$check"
      [ "$scenario" = "$name" ] && [ "$f" = "$frame" ] && regions+=("$region")
    done
    "$run" "$tool" pixels "$(win "$out/$name/$(printf 'frame_%04d.png' "$frame")")" "${regions[@]}" |
      tr -d '\r' | sed "s/^/$frame:/"
  done > "$out/$name.pixels"
  for check in "${checks[@]}"; do
    read -r scenario frame region low high <<< "$check"
    [ "$scenario" = "$name" ] || continue
    line=$(grep "^$frame:$region " "$out/$name.pixels" || true)
    ok=0
    if [ -n "$line" ]; then
      min=${line#* min=0x}; min=${min%% *}; max=${line##* max=0x}
      ok=1; lit=0
      for i in 0 2 4; do
        lo=$((16#${min:$i:2})) hi=$((16#${max:$i:2}))
        case $low in
          white) [ "$hi" -ge $((0xF0)) ] || ok=0 ;;
          lit) [ "$lo" -ge $((0x80)) ] && lit=1 ;;
          *) [ "$lo" -ge $((low)) ] && [ "$hi" -le $((high)) ] || ok=0 ;;
        esac
      done
      [ "$low" != lit ] || ok=$lit
    fi
    [ "$ok" = 1 ] || { echo "$name: frame $frame at $region reads \"${line:-nothing}\", expected $low ${high:-}"; fail=1; }
  done
done

# A hazard's sound plays only for a unit the view shows (play_hazard_sound): the player and a
# far enemy each stand on a hazard, the camera on the player; the player's loss comes with
# "sb024", the enemy's (off the screen, its cell's point outside the back buffer) without it.
if want checks; then
  if "$run" --xvfb "$tool" play --data "$(win "$data")" --frames 60 --out "$(win "$out/play_hazard_sound")" \
    "$(win "$(scenario play_hazard_sound)")" > "$out/play_hazard_sound.log" 2>&1; then
    tr -d '\r' < "$out/play_hazard_sound.log" | awk '
      / view log .* is hurt by the ground underfoot/ {
        who = ($0 ~ /Ruu/) ? "player" : "enemy"; heard = (previous ~ / view se sb024$/)
        print who, heard ? "heard" : "silent" }
      /^frame 60 object / { print $0 }
      { previous = $0 }' > "$out/play_hazard_sound.txt"
    for line in "player heard" "enemy silent" "frame 60 object 0x20000003 stop cell=(18,6) shown=1 screen=(640,360)"; do
      grep -qxF "$line" "$out/play_hazard_sound.txt" ||
        { echo "play_hazard_sound: no \"$line\""; cat "$out/play_hazard_sound.txt"; fail=1; }
    done
    for line in "player silent" "enemy heard"; do
      ! grep -qxF "$line" "$out/play_hazard_sound.txt" ||
        { echo "play_hazard_sound: \"$line\""; cat "$out/play_hazard_sound.txt"; fail=1; }
    done
    grep -q "^frame 60 object 0x20000004 stop cell=(60,18) shown=1 screen=([0-9]\{4,\}," "$out/play_hazard_sound.txt" ||
      { echo "play_hazard_sound: the far hazard is not off the screen"; cat "$out/play_hazard_sound.txt"; fail=1; }
  else
    echo "play_hazard_sound: battlesim play failed"; tail -5 "$out/play_hazard_sound.log"; fail=1
  fi
fi

# The filled floor (play_fill): its "lua" chunks lay the floor's stops, traps and items with the
# battle's script functions, and every object stands as the battle's placement makes its actor.
# Read back at frame 90 (the camera settled on the player, whose room holds some of each): just
# above the ground point of each shown object's cell that lies in the open part of the screen (off
# the HUD's bands), the picture differs from the same run drawn with --bare-floor (some channel's
# darkest or brightest value moves by 0x10 or more), and at each concealed trap it does not; at
# least one stop, one shown trap and one item are checked.
fill_ok=1
want checks || fill_ok=0
for mode in fill bare; do
  want checks || continue
  flags=()
  [ "$mode" = bare ] && flags=(--bare-floor)
  if ! "$run" --xvfb "$tool" play --data "$(win "$data")" "${flags[@]}" --frames 90 \
    --out "$(win "$out/play_fill_$mode")" "$(win "$(scenario play_fill)")" > "$out/play_fill_$mode.log" 2>&1; then
    echo "play_fill ($mode): battlesim play failed"; tail -5 "$out/play_fill_$mode.log"; fail=1; fill_ok=0
  fi
done
if [ "$fill_ok" = 1 ]; then
  regions=() kinds=()
  while read -r _ _ _ serial kind _ shown point; do
    point=${point#screen=(}; point=${point%)}
    x=${point%,*} y=${point#*,}
    [ "$x" -ge 24 ] && [ "$x" -le 1256 ] && [ "$y" -ge 180 ] && [ "$y" -le 520 ] || continue
    regions+=("$((x - 12)):$((y - 20)):24:24") kinds+=("$kind:$serial:$shown")
  done < <(tr -d '\r' < "$out/play_fill_fill.log" | grep "^frame 90 object ")
  if [ "${#regions[@]}" = 0 ]; then
    echo "play_fill: no shown object on the open screen"; fail=1
  else
    read_regions() { "$run" "$tool" pixels "$(win "$1")" "${regions[@]}" | tr -d '\r'; }
    mapfile -t filled < <(read_regions "$out/play_fill_fill/frame_0090.png")
    mapfile -t bare < <(read_regions "$out/play_fill_bare/frame_0090.png")
    seen=" "
    for i in "${!regions[@]}"; do
      a=${filled[$i]:-} b=${bare[$i]:-} moved=0
      for part in min max; do
        va=${a#* $part=0x}; va=${va%% *}; vb=${b#* $part=0x}; vb=${vb%% *}
        for k in 0 2 4; do
          d=$((16#${va:$k:2} - 16#${vb:$k:2}))
          [ "${d#-}" -ge $((0x10)) ] && moved=1
        done
      done
      if [ "${kinds[$i]##*:}" = shown=0 ]; then
        [ "$moved" = 0 ] || { echo "play_fill: concealed ${kinds[$i]} at ${regions[$i]} shows ($a / $b)"; fail=1; }
      elif [ "$moved" = 1 ]; then
        seen+="${kinds[$i]%%:*} "
      else
        echo "play_fill: ${kinds[$i]} at ${regions[$i]} looks like the bare floor ($a / $b)"; fail=1
      fi
    done
    for kind in stop trap item; do
      [[ "$seen" == *" $kind "* ]] || { echo "play_fill: no $kind checked on the open screen"; fail=1; }
    done
  fi
fi

# A frame list that does not parse, or a part outside the 1280 x 720 back buffer, is a wrong
# command line (exit 2, before any window); a frame the run never reaches fails it (exit 1) and
# is named.
if want checks; then
  for frames in 5:0:0:0:10 5:1200:0:100:10 5,x ""; do
    set +e
    "$run" "$tool" play --data "$(win "$data")" --frames "$frames" --out "$(win "$out/refused")" \
      "$(win "$root/tests/battle/play/play_ticker.json")" > /dev/null 2>&1
    code=$?
    set -e
    [ "$code" = 2 ] || { echo "play --frames \"$frames\": exit $code, expected 2"; fail=1; }
  done
  set +e
  "$run" --xvfb "$tool" play --data "$(win "$data")" --frames 5,100000 --out "$(win "$out/unreached")" \
    "$(win "$root/tests/battle/play/play_ticker.json")" > "$out/unreached.log" 2>&1
  code=$?
  set -e
  [ "$code" = 1 ] || { echo "play of an unreached frame: exit $code, expected 1"; fail=1; }
  grep -q "frames not written (31 drawn): 100000" "$out/unreached.log" ||
    { echo "play of an unreached frame: not named"; tail -3 "$out/unreached.log"; fail=1; }

  # A drive scenario that brings a view of its own is refused as a bad scenario (exit 2, naming
  # "view"): the drawn drive plays on the window's view.
  set +e
  "$run" --xvfb "$tool" play --data "$(win "$data")" --frames 5 --out "$(win "$out/own_view")" \
    "$(win "$root/tests/battle/scenarios/drive_walk_skill.json")" > "$out/own_view.log" 2>&1
  code=$?
  set -e
  [ "$code" = 2 ] && grep -q "view: a drawn drive plays on its own view" "$out/own_view.log" ||
    { echo "play of a drive scenario with its own view: exit $code, expected 2 naming the view"; fail=1; }
fi

golden_compare "play frames" "$run" "$tool" compare || fail=1
exit $fail
