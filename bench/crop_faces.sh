#!/usr/bin/env bash
# The pack builder's crops on real photographs whose faces are known (build first: cmake --build
# build --target pitchquiz pitchquiz-make-pack crop_faces bench_photos).
#   bench/crop_faces.sh [RUNS]     BUILD=DIR for another build folder; OUT=DIR for the sheets
# 1. The photos of bench/crop_faces_fixture.txt, from the Debian packages that ship them
#    (downloaded with apt-get download and unpacked into $PQ_BENCH_CACHE, once), made into 8 forms
#    each: as shipped, tall strips (one with the face at its edge), tall and wide canvases, small.
# 2. For today's rule (centre), top, and face with each of Debian's frontal detectors (with and
#    without a profile one behind it): the faces kept whole of those that fit in the frame, and the
#    median time a photo takes on one thread.
# 3. pitchquiz --make-pack of the forms with --crop centre, top, attention and face: the contact
#    sheets, and PNGs of them (Chromium, 1280 and 390 CSS px wide; centre-and-face.png holds
#    today's rule and the new one side by side) in $OUT (default build/crop-faces).
# 4. --make-pack of bench/make_pack.sh's 1000 mixed photos with --crop centre and face, in turns:
#    the median of RUNS runs each (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=$(realpath "${BUILD:-build}")
cache=${PQ_BENCH_CACHE:-$HOME/.cache/pitchquiz-bench}
out=$(realpath -m "${OUT:-$build/crop-faces}")
debs=$cache/face-photos
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$debs/.complete" ]; then
  echo "crop_faces: unpacking Debian's sample photos into $debs (once)" >&2
  rm -rf "$debs"
  mkdir -p "$debs/debs" "$debs/root"
  (cd "$debs/debs" && apt-get download python3-skimage python-matplotlib-data opencv-doc >/dev/null 2>&1)
  for d in "$debs"/debs/*.deb; do dpkg-deb -x "$d" "$debs/root"; done
  rm -rf "$debs/debs"
  touch "$debs/.complete"
fi

rm -rf "$out"
mkdir -p "$out"
"$build/bench/crop_faces" forms bench/crop_faces_fixture.txt "$debs/root" "$work/forms" >&2
h=/usr/share/opencv4/haarcascades l=/usr/share/opencv4/lbpcascades
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/crop_faces" count "$work/forms" \
  $h/haarcascade_frontalface_default.xml $h/haarcascade_frontalface_alt.xml $h/haarcascade_frontalface_alt2.xml \
  $h/haarcascade_frontalface_alt_tree.xml $l/lbpcascade_frontalface.xml $l/lbpcascade_frontalface_improved.xml \
  $h/haarcascade_frontalface_default.xml+$h/haarcascade_profileface.xml \
  $h/haarcascade_frontalface_alt2.xml+$h/haarcascade_profileface.xml \
  $l/lbpcascade_frontalface.xml+$l/lbpcascade_profileface.xml
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"

shot() {  # page, png, width, height
  timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --screenshot="$2" \
    --window-size="$3,$4" "file://$1" >/dev/null 2>&1
}
for rule in centre top attention face; do
  "$build/pitchquiz" --make-pack "$work/forms/roster.csv" "$work/forms" "$out/$rule" --crop "$rule" 2>"$out/$rule.log" >/dev/null || true
  grep -E "wrote .*contact-sheet" "$out/$rule.log" >&2
  shot "$out/$rule-contact-sheet.html" "$out/$rule-1280.png" 1280 2050
done
shot "$out/face-contact-sheet.html" "$out/face-390.png" 390 1400
"$build/bench/crop_faces" join "$out/centre-1280.png" "$out/face-1280.png" "$out/centre-and-face.png"
echo "contact sheets and their pictures: $out"

# The cost at a publisher's scale: bench/make_pack.sh's mixed set.
mixed=$cache/mixed-1000
if [ ! -f "$mixed/.complete" ]; then
  rm -rf "$mixed"
  mkdir -p "$mixed"
  echo "crop_faces: making the mixed set in $mixed (once)" >&2
  jobs=$(nproc) chunk=$(((1000 + $(nproc) - 1) / $(nproc)))
  for ((first = 1; first <= 1000; first += chunk)); do
    VIPS_CONCURRENCY=1 "$build/bench/bench_photos" mixed "$mixed" $((first + chunk - 1 > 1000 ? 1000 : first + chunk - 1)) "$first" &
  done
  wait
  touch "$mixed/.complete"
fi
{
  echo "id,name"
  awk -F'\t' '{printf "%s,\"%s\"\n", $1, $2}' assets/roster.tsv
} >"$work/roster.csv"
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
centre=() face=()
for ((i = 1; i <= runs; i++)); do
  for rule in centre face; do
    rm -rf "$work/pack"
    t0=$(date +%s.%N)
    "$build/pitchquiz" --make-pack "$work/roster.csv" "$mixed" "$work/pack" --crop $rule >/dev/null 2>&1
    t=$(echo "$(date +%s.%N) - $t0" | bc)
    if [ $rule = centre ]; then centre+=("$t"); else face+=("$t"); fi
  done
done
c=$(printf '%s\n' "${centre[@]}" | median) f=$(printf '%s\n' "${face[@]}" | median)
echo "1000 mixed photos on $(nproc) cores: --crop centre $c s, --crop face $f s (median of $runs, in turns); ratio $(echo "scale=2; $f / $c" | bc); load $(cut -d' ' -f1-3 /proc/loadavg)"
