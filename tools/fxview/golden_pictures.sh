#!/usr/bin/env bash
# Effect goldens: the traces of a few rows print the same text as their goldens in
# tests/effect_spawn/frames/ (the random stream, counts and times; some rows in long steps, which make
# every tick they cross at once), and the frames fxview play draws
# under Xvfb match their pictures in tests/effect_spawn/golden/ (99% of the pixels within 8 in every
# channel): a billboard of each batch kind, a sprite sheet, a primitive, a screen plane, a burst,
# a tube, a sphere band, a bolt, a beam, a screen fade half-way up, a hit flash set, an explosion
# sprite, the test smoke, a fire ball, a blizzard, the black hole, a thunder beam, a glaciation, an
# arrow in flight, a cut-in mid-sweep, the crushing rock mid-break, a molotov, a kunai mid-flight,
# the big explosion, a poison cloud, a drain beam, a fire storm, the curse rain, a whirlwind, a
# capture circle, the risen iceberg drawn by the field renderer, the explosion puffs of id 1, the
# charge pulses of id 6, the planet spark id 109 builds in place, the still cut-in of id 561 and a
# scene of fireflies under its own camera.
#   golden_pictures.sh WINE_RUN FXVIEW REPO_ROOT DEMO_DATA OUT_DIR
# With UPDATE_GOLDEN=1 the goldens are rewritten from this run instead (tools/golden.sh).
set -euo pipefail
run=$1 tool=$2 root=$3 data=$4 out=$5
rm -rf "$out" && mkdir -p "$out"
win() { echo "Z:${1//\//\\}"; }
traced=(burst sprite after smoke/test id:2)
# Rows traced with their own frame count and step: "NAME FRAMES STEP [FILE]"; a golden file is
# named after its row unless the row names one.
stepped=(
  "SpawnStatusCloud/zero-rise 12 0.0166667"
  "SpawnStatusCloudRainbow 2 0.0166667"
  "CTornado/low 8 0.1"
  "CFireShoot 6 0.2"
  "CFireBall/level 6 0.2"
  "CFireBall/upward 6 0.2"
  "CIceNeedle 5 0.18"
  "SpawnBlizzard 2 0.05"
  "CThunder 3 0.1"
  "CThunderVolt/no-charge 4 0.3"
  "CRailgun/short-burst 3 0.05"
  "CPlanetThunderSpark 3 0.35"
  "CGlaciation 4 0.1"
  "CSpecialFire 3 0.3 sp_fire_storm"
  "SpawnDebrisBurst/none 2 0.0166667"
  "CArrow/no-beam 6 0.05"
  "CArrow/shot0 4 0.05"
  "CArrow/shot1 4 0.05"
  "CArrow/shot2 4 0.05"
  "CArrow/shot3 4 0.05"
  "CArrow/long-step 2 0.3"
  "CArrow/zero-duration 3 0.1"
  "CHeal/alpha-0 2 0.05"
  "CSimpleHeal/alpha-0 2 0.05"
  "CHeal/no-flashes 2 0.75"
  "CAria 4 0.5"
  "CCutIn/names 1 0.0166667"
  "CCutIn 3 0.2"
  "CUpperHitEx 21 0.0166667"
  "CBubblePoison 2 0.35"
  "CDownHitEx/2.49 2 0.05"
  "CDownHitEx/2.5 2 0.05"
  "CWaveImpact 3 0.05"
  "CHealing/no-twinkles 3 0.2"
  "CMolotov/still-embers 3 0.1"
  "CCriticalHit 2 0.2"
  "CCircleTrap 1 0.0166667"
  "CEncount/alpha-0 3 0.1"
  "CCrush/no-model 2 0.05"
  "id:285 2 0.05"
  "id:158 3 0.05"
  "id:459 3 0.05"
  "id:685 2 0.6"
  "id:133 2 0.05"
  "id:80 3 0.2"
  "id:41 20 0.0166667"
  "CUpper/black 4 0.05"
  "frame/every-quarter 3 0.7"
  "CHitThrust3 2 0.2"
  "id:253 3 0.1"
  "CAreaHealing 2 0.5"
  "SpawnPetalFall/zero 3 0.02"
  "SpawnKnifeFlurryShort/zero 2 0.1"
  "SpawnKnifeFlurryShort/nan 2 0.1"
  "SpawnKnifeFlurryLong/huge 1 0.1"
  "CKnifeSkill 2 0.2"
  "CSkillHit10 2 0.2"
  "CIceNeedle2 14 0.05"
  "CNadrelSkill7 3 0.35"
  "CSwordSkill 3 0.1"
  "id:213 3 0.1"
  "id:708 3 0.2"
  "id:709 3 0.2"
  "id:710 2 0.1"
  "id:711 2 0.1"
  "id:712 2 0.1"
  "id:713 2 0.1"
  "id:714 2 0.1"
  "id:715 2 0.1"
  "id:716 2 0.1"
  "SpawnSparkBallBurst/no-streaks 2 0.05"
  "SpawnSparkBallSmoke/minus-90 1 0.05"
  "SpawnSparkBallSmoke/minus-90-mirrored 1 0.05"
  "CProjectile/straight 3 0.25"
  "CProjectile/zero-time 2 0.1"
  "CDrain/own-start 2 0.1"
  "CFortune 6 0.1"
  "CFireballShot/zero-duration 2 0.1"
  "CFireballShot/long-step 2 0.1"
  "CBatPoison 2 0.1"
  "CExplosion/palette-4 2 0.1"
  "id:321 3 0.65"
  "CCureBadStatus/untinted 2 0.05"
  "CBatBlind 3 0.25"
  "CDowner 2 1.0"
  "CFatalHit 2 0.13"
  "id:64 1 0.1"
  "id:65 1 0.1"
  "id:66 1 0.1"
  "id:67 1 0.1"
  "id:68 1 0.1"
  "CSetTrap/second-dismissal 8 0.1"
  "id:287 1 0.0166667"
  "CYinyang 2 0.25"
  "id:476 2 0.25"
  "CCorrinBomb/one-step 2 0.35"
  "CVelisseBomb/one-step 3 0.35"
  "id:349 2 1.0"
  "CDarkMagic/top-down 2 0.2"
  "CByako/zero-flight 2 0.1"
  "CByako/long-step 2 0.5"
  "CMorningShot 2 0.62"
  "CEnergyBall/set-0 2 0.05"
  "SpawnSmokeFountain/short 2 0.05"
  "SpawnEruptionDiamond/0 2 0.05"
  "SpawnEruptionDiamond/1 2 0.05"
  "SpawnCrushGrid 2 0.35"
  "id:225 9 0.45"
  "CQuilStrike/no-model 2 0.0166667"
  "CLaser/short-step 2 0.12"
  "CMerrithSkill7/scale-0 2 0.05"
  "SpawnThunderGrid/n-0 1 0.05"
  "SpawnThunderGrid/n-1 1 0.05"
  "SpawnThunderGrid/n-6 1 0.05"
  "SpawnThunderGrid/n-7 1 0.05"
  "SpawnThunderGrid/n-nan 1 0.05"
  "SpawnGreatSlash/doubled 2 0.05"
  "CCurseRain 3 0.02"
  "SpawnShardBurst/refused 1 0.05"
  "CIceberg/no-model 2 0.05"
  "CTempest/no-model 2 0.05"
  "CWorldEnd 9 0.45"
  "id:650 1 0.05"
  "CHokaku/variant-0 2 0.1"
  "CResonance 2 0.7"
  "SpawnWhirlwind/scale-0 1 0.05"
  "SpawnWindVortex/n-0 1 0.05"
  "CFireSpear/masked 3 0.1"
  "CFireSpear/burning 3 0.1"
  "id:451 2 0.1"
)
# The rows drawn (40 frames each, in one run of the viewer) and the frames compared.
rows=(
  "billboard/kind0 19"
  "billboard/kind2 19"
  "billboard/kind5 19"
  "billboard/kind6 19"
  "billboard/kind8 19"
  "sprite 10 39"
  "primitive 29"
  "plane 29"
  "burst 19"
  "mesh/tube 19"
  "mesh/sphere-band 19"
  "thunder/volt 19"
  "beam 29"
  "fade/screen 9"
  "SpawnHitFlashSet 5"
  "SpawnExplosionSprite 19"
  "smoke/test 39"
  "CFireBall 19"
  "SpawnBlizzard 19"
  "CBlackHole 29"
  "CThunderBeam 29"
  "CGlaciation 19"
  "SpawnArrowA 9"
  "CCutIn 29"
  "CCrush/breaking 29"
  "CMolotov 29"
  "CUpper/pair 9"
  "SpawnOrangeHitFlash 5"
  "CPopup/1234 6"
  "CSakura 29"
  "SpawnKnifeSlashBurst 6"
  "CPopup/level-up 12"
  "CProjectile/kunai 29"
  "CExplosion 19"
  "CBatPoison 29"
  "CDrain 19"
  "CFireStorm 19"
  "CCurseRain 39"
  "SpawnWhirlwind 29"
  "CHokaku 19"
  "CIceberg 9 39"
  "CTrap 29"
  "CFireSpear 19"
  "CDovraneGourai 29"
  "SpawnGalaxyBall 29"
  "id:1 19"
  "id:6 9"
  "id:109 29"
  "id:561 29"
  "scene/firefly 29"
)
fail=0
update=${UPDATE_GOLDEN:-0}
mkdir -p "$root/tests/effect_spawn/golden" "$root/tests/effect_spawn/frames"
# Every trace in one run of the viewer (each set up anew, as its own run would be), then each
# compared with its golden.
list=()
for name in "${traced[@]}"; do
  file=${name//[\/:]/_}.txt
  list+=("$name 12 - $(win "$out/$file")")
done
for entry in "${stepped[@]}"; do
  read -r name frames step file <<< "$entry"
  file=${file:-${name//[\/:]/_}}.txt
  list+=("$name $frames $step $(win "$out/$file")")
done
printf '%s\n' "${list[@]}" > "$out/traces.txt"
if ! "$run" "$tool" trace-list "$(win "$out/traces.txt")" --data "$(win "$data")"; then
  echo "the traces did not all run"; fail=1
fi
for name in "${traced[@]}"; do
  file=${name//[\/:]/_}.txt
  if [ "$update" = 1 ]; then
    cp "$out/$file" "$root/tests/effect_spawn/frames/$file"
  elif ! diff -u "$root/tests/effect_spawn/frames/$file" "$out/$file"; then
    echo "$name: the trace differs from its golden"; fail=1
  fi
done
for entry in "${stepped[@]}"; do
  read -r name frames step file <<< "$entry"
  file=${file:-${name//[\/:]/_}}.txt
  if [ "$update" = 1 ]; then
    cp "$out/$file" "$root/tests/effect_spawn/frames/$file"
  elif ! diff -u "$root/tests/effect_spawn/frames/$file" "$out/$file" > "$out/$file.diff"; then
    head -40 "$out/$file.diff"; echo "$name: the trace differs from its golden"; fail=1
  fi
done
names=()
for entry in "${rows[@]}"; do names+=("${entry%% *}"); done
"$run" --xvfb "$tool" play "${names[@]}" --frames 40 --out "$(win "$out")" --data "$(win "$data")" > /dev/null
pairs=()
for entry in "${rows[@]}"; do
  name=${entry%% *}
  stem=${name//[\/:]/_}
  for frame in ${entry#* }; do
    picture=$(printf '%s_%03d.png' "$stem" "$frame")
    if [ "$update" = 1 ]; then
      cp "$out/$picture" "$root/tests/effect_spawn/golden/$picture"
    else
      pairs+=("$(win "$root/tests/effect_spawn/golden/$picture")" "$(win "$out/$picture")")
    fi
  done
done
if [ "$update" != 1 ] && ! "$run" --xvfb "$tool" compare "${pairs[@]}"; then
  echo "frames differ from their goldens (difference pictures: $out/*.diff.png)"; fail=1
fi
exit $fail
