#!/usr/bin/env bash
# The pack builder and the content check, timed (build first: cmake --build build).
#   bench/make_pack.sh [RUNS]          BUILD=DIR for another build folder; bench/run.sh runs it too
# 1. 1000 mixed photos (JPEG 6 in 10, some EXIF-turned; PNG 2 in 10; WebP 2 in 10; 180x240 to
#    5000x6000), made once into $PQ_BENCH_CACHE (default ~/.cache/pitchquiz-bench) and reused.
# 2. pitchquiz --make-pack on them, against ImageMagick's convert doing the same job (turn by
#    EXIF, scale to cover 468x585, crop the centre, write a PNG) run by xargs -P $(nproc): the
#    median of RUNS runs each (default 3), and the builder's pack checked.
# 3. --check-content on 1000 pictures of 4096x4096 (each under 8 MiB) and on the demo pack.
# 4. The builder's peak memory on 1 and on 8 RGBA PNGs of 14000x3000 (decoded at full width): what
#    it decodes at once is bounded (two of these), not the number of cores or photos.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=$(realpath "${BUILD:-build}")
bin=$build/pitchquiz
gen=$build/bench/bench_photos
cache=${PQ_BENCH_CACHE:-$HOME/.cache/pitchquiz-bench}
jobs=$(nproc)
# The real ImageMagick: a wrapper in /usr/local/bin would add its own start-up to every call.
im=$(command -v convert-im6.q16 || command -v convert)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Makes ids 1..1000 of a set on every core, once.
make_set() {
  local mode=$1 dir=$2
  [ -f "$dir/.complete" ] && return
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "make_pack: making the $mode set in $dir (once)" >&2
  local chunk=$(((1000 + jobs - 1) / jobs)) first
  for ((first = 1; first <= 1000; first += chunk)); do
    # One process a core, each on one thread.
    VIPS_CONCURRENCY=1 "$gen" "$mode" "$dir" $((first + chunk - 1 > 1000 ? 1000 : first + chunk - 1)) "$first" &
  done
  wait
  touch "$dir/.complete"
}
mixed=$cache/mixed-1000
big=$cache/big-4096
make_set mixed "$mixed"
make_set big "$big"
cp assets/roster.tsv "$big/roster.tsv"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# The roster as a publisher's spreadsheet gives it: CSV with a header.
{
  echo "id,name"
  awk -F'\t' '{printf "%s,\"%s\"\n", $1, $2}' assets/roster.tsv
} >"$work/roster.csv"

echo "photos: $(find "$mixed" -name '*.jpg' | wc -l) JPEG, $(find "$mixed" -name '*.png' | wc -l) PNG," \
  "$(find "$mixed" -name '*.webp' | wc -l) WebP, $(du -sm "$mixed" | cut -f1) MiB; $jobs cores; load $(cut -d' ' -f1 /proc/loadavg)"

pack_times=() im_times=() ratios=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/pack" "$work/im"
  mkdir -p "$work/im"
  t0=$(now)
  "$bin" --make-pack "$work/roster.csv" "$mixed" "$work/pack" >"$work/pack.out" 2>"$work/pack.err" || true
  t1=$(now)
  (cd "$mixed" && ls | grep -E '^[0-9]+\.(jpg|png|webp)$' |
    xargs -P "$jobs" -I{} "$im" {} -auto-orient -resize '468x585^' -gravity center -extent 468x585 -strip "$work/im/{}.png")
  t2=$(now)
  pack_times+=("$(echo "$t1 - $t0" | bc)")
  im_times+=("$(echo "$t2 - $t1" | bc)")
  ratios+=("$(echo "scale=2; ${im_times[-1]} / ${pack_times[-1]}" | bc)")
  echo "run $i: make-pack ${pack_times[-1]} s, convert ${im_times[-1]} s, ratio ${ratios[-1]}" >&2
done
p=$(printf '%s\n' "${pack_times[@]}" | median)
m=$(printf '%s\n' "${im_times[@]}" | median)
echo "make-pack: median $p s of ${pack_times[*]}"
echo "convert -P $jobs: median $m s of ${im_times[*]} ($(ls "$work/im" | wc -l) pictures)"
echo "ratio of the medians: $(echo "scale=2; $m / $p" | bc)x; median of the runs' ratios: $(printf '%s\n' "${ratios[@]}" | median)x (${ratios[*]})"
# For context, once: convert told the size it needs, so that its JPEG decoder shrinks on load too.
rm -rf "$work/im" && mkdir -p "$work/im"
t0=$(now)
(cd "$mixed" && ls | grep -E '^[0-9]+\.(jpg|png|webp)$' |
  xargs -P "$jobs" -I{} "$im" -define jpeg:size=936x1170 {} -auto-orient -resize '468x585^' -gravity center \
    -extent 468x585 -strip "$work/im/{}.png")
echo "convert -P $jobs with -define jpeg:size=936x1170 (once): $(echo "$(now) - $t0" | bc) s"
tail -1 "$work/pack.err"
cat "$work/pack.out"

check_times=() demo_times=()
for ((i = 1; i <= runs; i++)); do
  t0=$(now)
  "$bin" --check-content "$big" >"$work/big.out" || true
  t1=$(now)
  "$bin" --check-content "$build/content" >"$work/demo.out" || true
  t2=$(now)
  check_times+=("$(echo "$t1 - $t0" | bc)")
  demo_times+=("$(echo "$t2 - $t1" | bc)")
done
summary() { grep -E '^pitchquiz: content: .* (is good|can be used|cannot be used)' "$1"; }
echo "check 1000 x 4096x4096: median $(printf '%s\n' "${check_times[@]}" | median) s of ${check_times[*]}: $(summary "$work/big.out")"
echo "check demo pack: median $(printf '%s\n' "${demo_times[@]}" | median) s of ${demo_times[*]}: $(summary "$work/demo.out")"

# 4. Peak memory on photos that declare many pixels.
mkdir -p "$work/wide1" "$work/wide8"
"$gen" wide "$work/wide1" 1
"$gen" wide "$work/wide8" 8
echo "1,Player B" >"$work/wide1.csv"
names=(Ada Bea Cem Dag Eda Fil Gul Hal)
for id in 1 2 3 4 5 6 7 8; do echo "$id,Player ${names[id - 1]}"; done >"$work/wide8.csv"
peak() { /usr/bin/time -f %M "$bin" --make-pack "$1" "$2" "$3" 2>&1 >/dev/null | tail -1; }
one=$(peak "$work/wide1.csv" "$work/wide1" "$work/wpack1")
eight=$(peak "$work/wide8.csv" "$work/wide8" "$work/wpack8")
echo "peak memory, RGBA PNGs of 14000x3000: one ${one} KiB, eight ${eight} KiB ($(echo "scale=2; $eight / $one" | bc)x one; $jobs cores)"
