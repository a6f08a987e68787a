#!/bin/bash
# How close Tarvex's renders sound to openmpt123's, by format: renders every
# module with openmpt123 (first subsong, 44.1 kHz, 16-bit) and with Tarvex
# (-i, and again with each set of extra options given), then prints
# tools/similarity.py's envelope and chroma correlation per file and the
# means per format.
#
#   tools/peer-similarity.sh TARVEX OUTDIR MODULE_OR_FOLDER... [-- OPTIONS...]
#
# Example: tools/peer-similarity.sh build/front/tarvex /tmp/sim corpus -- -A
set -euo pipefail
tarvex=$(realpath "$1")
out=$2
shift 2
inputs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do inputs+=("$1"); shift; done
[ $# -gt 0 ] && shift
modes=("" "$*")
[ -z "$*" ] && modes=("")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
mapfile -t files < <(find "${inputs[@]}" -type f \( -iname '*.mod' -o -iname '*.s3m' -o -iname '*.xm' -o -iname '*.it' \) | sort)
for file in "${files[@]}"; do
  name=$(basename "$file")
  peer=$out/$name.peer.wav
  if [ ! -f "$peer" ]; then
    cp "$file" "$out/$name"
    openmpt123 --quiet --render --force --samplerate 44100 --no-float --subsong 0 \
      --output-type wav "$out/$name" >/dev/null 2>&1 || true
    mv "$out/$name.wav" "$peer" 2>/dev/null || true
    rm -f "$out/$name"
  fi
  line="$name"
  for i in "${!modes[@]}"; do
    # shellcheck disable=SC2086
    "$tarvex" -q -i ${modes[$i]} -o "$out/$name.$i.wav" "$file" >/dev/null 2>&1 || true
    if [ -f "$peer" ] && [ -f "$out/$name.$i.wav" ]; then
      line="$line $("$here/similarity.py" "$peer" "$out/$name.$i.wav" | cut -d' ' -f1,2)"
    else
      line="$line nan nan"
    fi
  done
  echo "$line"
done | tee "$out/similarity.txt"
echo "means per format (envelope chroma, per mode: ${modes[*]:-default})"
awk '{ ext = tolower($1); sub(/.*\./, "", ext); n[ext]++
       for (i = 2; i <= NF; i++) if ($i != "nan") { s[ext, i] += $i; c[ext, i]++ } }
     END { for (e in n) { line = e " (" n[e] " files)"
             for (i = 2; i <= 5; i++) if (c[e, i]) line = line sprintf(" %.3f", s[e, i] / c[e, i])
             print line } }' "$out/similarity.txt"
