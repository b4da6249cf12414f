#!/usr/bin/env bash
# The mod's render-thread work as a phone would feel it: the preview tool's --stats with llvmpipe
# pinned to two cores (a phone-sized share of the machine), every effect on with the settings'
# defaults, 24 frames of the built-in scene, best of two alternating rounds. Prints
#   - the mod's work against the game's own frame ("game frames") and per stage, both paths, at
#     1280x720, pinned and unpinned;
#   - what ten blur passes on both blurs and bloom's radius 20 cost against the defaults;
#   - the mod's cost per pixel at 640x360 against 1920x1080;
#   - FXAA against FXAA 3.11 Quality preset 12 (bench/shaders/) on the same frames, dropped in
#     as fxaa.glsl in a copy of the shader folder.
# Timings are llvmpipe's on this machine's CPU: they compare the mod's parts with the game's own
# frame and with each other, not with a device.
#
# usage: scripts/two_core_figures.sh   (after a desktop build)
# It pins to the machine's last two cores, away from the bench's usual 0 and 1; CORES=4,5 pins
# to others.
set -euo pipefail
cd "$(dirname "$0")/.."

preview=build/desktop/world/lumenvista-preview
[ -x "$preview" ] || { echo "build the desktop preset first: $preview is missing" >&2; exit 1; }
cores=${CORES:-$(($(nproc) - 2)),$(($(nproc) - 1))}
frames=24
rounds=2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The settings file of a run: every effect on, the key=value pairs given (Section/Key=value)
# added, the rest the defaults. Anisotropy off: llvmpipe's anisotropic filtering is costly and
# would weigh on the game's own frame, which the mod's work is measured against.
settings() {
  local file extra
  file=$(mktemp --suffix=.ini -p "$work" settings-XXXXXX)
  {
    for section in Bloom ColorCorrection Fxaa DOF Vignette Emboss Sharpen; do
      echo "[$section]"
      echo "Enable=1"
      for extra in "$@"; do [ "${extra%%/*}" = "$section" ] && echo "${extra#*/}"; done
    done
    echo "[Misc]"
    echo "Trails=1"
    echo "Anisotropy=0"
    for extra in "$@"; do [ "${extra%%/*}" = Misc ] && echo "${extra#*/}"; done
  } >"$file"
  echo "$file"
}

# One run's statistics table as "name ms" lines: "game", each program file, "total".
# pin: "pinned" or "unpinned"; then the size, the settings file and the shader folder.
run() {
  local pin=$1 size=$2 ini=$3 shaders=$4 out=$work/out
  local command=("$preview" --stats --size "$size" --frames "$frames" --settings "$ini" --shaders "$shaders"
    --out "$out" --save none --no-compare)
  if [ "$pin" = pinned ]; then
    LP_NUM_THREADS=2 taskset -c "$cores" "${command[@]}"
  else
    "${command[@]}"
  fi | awk '
    /^  the game / { print "game", $(NF-1); next }
    /^  total /    { print "total", $(NF-1); next }
    /^  [A-Za-z].*\.glsl / { for (i = 1; i <= NF; ++i) if ($i ~ /\.glsl$/) print $i, $(NF-1) }'
}

# The best of $rounds runs of each case, the cases alternating within a round; each case is
# "label|pin|size|settings|shaders". Writes $work/<label>.stats, the run with the least mod work.
best_of() {
  local round spec label pin size ini shaders stats mod
  for ((round = 0; round < rounds; ++round)); do
    for spec in "$@"; do
      IFS='|' read -r label pin size ini shaders <<<"$spec"
      if ! stats=$(run "$pin" "$size" "$ini" "$shaders"); then
        echo "a preview run failed: $pin, $size, $ini, $shaders" >&2
        exit 1
      fi
      mod=$(awk '$1 == "game" { g = $2 } $1 == "total" { t = $2 } END { print t - g }' <<<"$stats")
      if [ ! -f "$work/$label.stats" ] ||
        awk -v m="$mod" '$1 == "mod" { exit !(m < $2) }' "$work/$label.stats"; then
        { echo "$stats"; echo "mod $mod"; } >"$work/$label.stats"
      fi
    done
  done
}

# A key's ms in a run: a program drawn in more than one draw has a row for each, summed.
value() { awk -v k="$2" '$1 == k { v += $2 } END { print v + 0 }' "$work/$1.stats"; }

stage_table() {
  local title=$1 designed=$2 fast=$3
  echo
  echo "== $title"
  printf "%-38s %12s %12s\n" "ms a frame" "as designed" "fast path"
  local row
  for row in "the mod's render-thread work|mod" "the game's own frame|game"; do
    printf "%-38s %12.1f %12.1f\n" "${row%%|*}" "$(value "$designed" "${row#*|}")" "$(value "$fast" "${row#*|}")"
  done
  printf "%-38s %12.2f %12.2f\n" "game frames (mod / game)" \
    "$(awk -v m="$(value "$designed" mod)" -v g="$(value "$designed" game)" 'BEGIN { print m / g }')" \
    "$(awk -v m="$(value "$fast" mod)" -v g="$(value "$fast" game)" 'BEGIN { print m / g }')"
  printf "%-38s %12.2f %12.2f\n" "the mod apart from FXAA, game frames" \
    "$(awk -v m="$(value "$designed" mod)" -v f="$(value "$designed" fxaa.glsl)" -v g="$(value "$designed" game)" 'BEGIN { print (m - f) / g }')" \
    "$(awk -v m="$(value "$fast" mod)" -v f="$(value "$fast" fxaa.glsl)" -v g="$(value "$fast" game)" 'BEGIN { print (m - f) / g }')"
  printf "%-38s %12s %12.2f\n" "fast path / as designed, mod's work" "" \
    "$(awk -v f="$(value "$fast" mod)" -v d="$(value "$designed" mod)" 'BEGIN { print f / d }')"
  local programs
  programs=$(cat "$work/$designed.stats" "$work/$fast.stats" | awk '$1 ~ /\.glsl$/ { print $1 }' | sort -u)
  for program in $programs; do
    printf "  %-36s %12.1f %12.1f\n" "$program" "$(value "$designed" "$program")" "$(value "$fast" "$program")"
  done
}

# The ms of bloom's and depth of field's programs in a run.
blurred() { awk '$1 ~ /^(bloom|DOF)/ { sum += $2 } END { print sum + 0 }' "$work/$1.stats"; }
ratio() { awk -v a="$(value "$1" mod)" -v b="$(value "$2" mod)" 'BEGIN { printf "%.2f", a / b }'; }
blurred_ratio() { awk -v a="$(blurred "$1")" -v b="$(blurred "$2")" 'BEGIN { printf "%.2f", a / b }'; }

shaders=shaders
anchor_shaders=$work/anchor-shaders
mkdir "$anchor_shaders"
cp shaders/*.glsl "$anchor_shaders/"
cp bench/shaders/fxaa311_q12.glsl "$anchor_shaders/fxaa.glsl"

designed=$(settings Misc/FastPath=0)
fast=$(settings Misc/FastPath=1)
designed_passes=$(settings Misc/FastPath=0 Bloom/BlurPasses=10 DOF/BlurPasses=10)
fast_passes=$(settings Misc/FastPath=1 Bloom/BlurPasses=10 DOF/BlurPasses=10)
designed_radius=$(settings Misc/FastPath=0 Bloom/BlurRadius=20)
fast_radius=$(settings Misc/FastPath=1 Bloom/BlurRadius=20)

echo "llvmpipe pinned to cores $cores (LP_NUM_THREADS=2), $frames frames of the built-in scene, every"
echo "effect on with the settings' defaults, Misc/Anisotropy=0, best of $rounds alternating rounds"
best_of "designed|pinned|1280x720|$designed|$shaders" "fast|pinned|1280x720|$fast|$shaders" \
  "designed-anchor|pinned|1280x720|$designed|$anchor_shaders" "fast-anchor|pinned|1280x720|$fast|$anchor_shaders"
stage_table "two cores, 1280x720" designed fast

best_of "designed-passes|pinned|1280x720|$designed_passes|$shaders" \
  "fast-passes|pinned|1280x720|$fast_passes|$shaders" \
  "designed-radius|pinned|1280x720|$designed_radius|$shaders" \
  "fast-radius|pinned|1280x720|$fast_radius|$shaders"
best_of "designed-small|pinned|640x360|$designed|$shaders" "fast-small|pinned|640x360|$fast|$shaders" \
  "designed-large|pinned|1920x1080|$designed|$shaders" "fast-large|pinned|1920x1080|$fast|$shaders"
per_pixel() {
  awk -v s="$(value "$1" mod)" -v l="$(value "$2" mod)" \
    'BEGIN { printf "%.2f", (l / (1920 * 1080)) / (s / (640 * 360)) }'
}
echo
echo "== cost against the settings and the screen, two cores (the mod's render-thread work)"
printf "%-52s %12s %12s\n" "ratio" "as designed" "fast path"
printf "%-52s %12s %12s\n" "BlurPasses=10 on both blurs / defaults, 1280x720" \
  "$(ratio designed-passes designed)" "$(ratio fast-passes fast)"
printf "%-52s %12s %12s\n" "bloom BlurRadius=20 / defaults, 1280x720" \
  "$(ratio designed-radius designed)" "$(ratio fast-radius fast)"
echo "the same, bloom's and depth of field's programs only:"
printf "%-52s %12s %12s\n" "  BlurPasses=10 on both blurs / defaults" \
  "$(blurred_ratio designed-passes designed)" "$(blurred_ratio fast-passes fast)"
printf "%-52s %12s %12s\n" "  bloom BlurRadius=20 / defaults" \
  "$(blurred_ratio designed-radius designed)" "$(blurred_ratio fast-radius fast)"
printf "%-52s %12s %12s\n" "cost per pixel, 1920x1080 / 640x360" \
  "$(per_pixel designed-small designed-large)" "$(per_pixel fast-small fast-large)"

echo
echo "== FXAA against FXAA 3.11 Quality preset 12 on the same frames, two cores, 1280x720, every effect on"
printf "%-52s %12s %12s\n" "fxaa.glsl ms a frame" "as designed" "fast path"
printf "%-52s %12.1f %12.1f\n" "ours" "$(value designed fxaa.glsl)" "$(value fast fxaa.glsl)"
printf "%-52s %12.1f %12.1f\n" "FXAA 3.11 Quality preset 12" \
  "$(value designed-anchor fxaa.glsl)" "$(value fast-anchor fxaa.glsl)"
printf "%-52s %12.2f %12.2f\n" "ours / FXAA 3.11" \
  "$(awk -v a="$(value designed fxaa.glsl)" -v b="$(value designed-anchor fxaa.glsl)" 'BEGIN { print a / b }')" \
  "$(awk -v a="$(value fast fxaa.glsl)" -v b="$(value fast-anchor fxaa.glsl)" 'BEGIN { print a / b }')"

best_of "designed-free|unpinned|1280x720|$designed|$shaders" "fast-free|unpinned|1280x720|$fast|$shaders"
stage_table "unpinned ($(nproc) cores), 1280x720" designed-free fast-free
