#!/bin/bash
# Renders modules with two Tarvex builds and reports every render whose bytes
# differ: the check that a change meant to leave the sound alone did so.
#
#   tools/compare-renders.sh [-t SECONDS] [-j JOBS] BEFORE AFTER MODULE_OR_FOLDER...
#
# BEFORE and AFTER are player binaries; folders are searched for modules
# (*.mod, *.s3m, *.xm, *.it, any case). Each module is rendered to WAV by both
# in every mode: no interpolation, -i and -i -n, at 44100 and 22050 Hz,
# stereo and mono (12 renders each). Renders stop after SECONDS of audio
# (default: the song once, up to the render cap). The exit status and the
# message text count too, so a file that one build refuses and the other
# plays is a difference. Exits 1 when anything differs, listing it.
set -euo pipefail

seconds=
jobs=$(nproc 2>/dev/null || echo 2)
while getopts "t:j:h" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 3 ] || { sed -n '2,13p' "$0"; exit 2; }
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
for binary in "$before" "$after"; do
  [ -x "$binary" ] || { echo "not a program: $binary" >&2; exit 2; }
done

scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "${TMPDIR:-$scratch}/tarvex-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

modules=()
for argument in "$@"; do
  if [ -d "$argument" ]; then
    while IFS= read -r -d '' found; do modules+=("$found"); done < <(
      find "$(realpath "$argument")" -type f \( -iname '*.mod' -o -iname '*.s3m' -o -iname '*.xm' \
        -o -iname '*.it' \) -print0 | sort -z)
  else
    modules+=("$(realpath "$argument")")
  fi
done
[ ${#modules[@]} -gt 0 ] || { echo "no modules found" >&2; exit 2; }
printf '%s\0' "${modules[@]}" >"$work/list"

# One module, both builds, every mode; prints a line per difference.
compare_one() {
  local module=$1 slot mode rate channels a b
  slot=$(mktemp -d "$work/slot.XXXXXX")
  mkdir "$slot/a" "$slot/b"
  for mode in "" "-i" "-i -n"; do
    for rate in 44100 22050; do
      for channels in "" "-m"; do
        local options="$mode -f $rate $channels ${seconds:+--time=$seconds}"
        # shellcheck disable=SC2086
        a=$(cd "$slot/a" && "$before" -q $options -o out.wav "$module" 2>&1; echo "status $?")
        # shellcheck disable=SC2086
        b=$(cd "$slot/b" && "$after" -q $options -o out.wav "$module" 2>&1; echo "status $?")
        if [ "$a" != "$b" ]; then
          echo "DIFFERS (messages or status) [$options] $module"
        elif [ -e "$slot/a/out.wav" ] || [ -e "$slot/b/out.wav" ]; then
          cmp -s "$slot/a/out.wav" "$slot/b/out.wav" || echo "DIFFERS (audio) [$options] $module"
        fi
        rm -f "$slot/a/out.wav" "$slot/b/out.wav"
      done
    done
  done
  rm -rf "$slot"
}
export -f compare_one
export before after seconds work

xargs -0 -P "$jobs" -n 1 bash -c 'compare_one "$1"' _ <"$work/list" >"$work/report"
sort "$work/report"
count=$(wc -l <"$work/report")
echo "${#modules[@]} modules, 12 renders each: $count differ"
[ "$count" -eq 0 ]
