#!/bin/bash
# Whole-process render timings of Tarvex against xmp and openmpt123 (when
# installed: Debian packages xmp, openmpt123), on the given modules or, with
# none, on songs made by the project's builders (bench/make_bench_songs).
#
#   tools/bench-peers.sh [-b TARVEX] [-B OTHER_TARVEX] [-r REPEATS] [-t SECONDS]
#                        [-m MODES] [MODULE...]
#
# Each module is rendered for SECONDS (default 60) of 44100 Hz 16-bit
# stereo into a WAV file, in each mode: "interp" (tarvex -i, peers with
# linear interpolation), "none" (no interpolation, peers with nearest
# neighbour) and "noclick" (tarvex -n, peers linear with their default
# ramping). The players take turns, in an order that rotates from one
# repeat to the next (default 5 repeats), one process at a time; the best
# time of each is kept. Ratios are Tarvex's time over the peer's, per
# second of audio written (a song may end before SECONDS in one player and
# not in another), both for the wall-clock time and for the CPU time (user
# plus system: steadier on a busy machine). -B adds a second Tarvex build,
# for before/after numbers. Peak memory is the largest resident set of one
# more run of each player and mode, untimed, in KiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tarvex=$root/build/front/tarvex
other=
repeats=5
seconds=60
modes="interp none noclick"
while getopts "b:B:r:t:m:h" option; do
  case $option in
    b) tarvex=$OPTARG ;;
    B) other=$OPTARG ;;
    r) repeats=$OPTARG ;;
    t) seconds=$OPTARG ;;
    m) modes=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

[ -x "$tarvex" ] || { echo "no Tarvex binary at $tarvex (use -b)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed to time the runs" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 2; }
# In memory when possible, so that the disk's pace does not blur the times.
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "${TMPDIR:-$scratch}/tarvex-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT

modules=("$@")
if [ ${#modules[@]} -eq 0 ]; then
  maker=$(dirname "$tarvex")/../bench/make_bench_songs
  [ -x "$maker" ] || { echo "no modules given and no $maker (build with -DTARVEX_BENCH=ON)" >&2; exit 2; }
  mkdir "$work/songs"
  mapfile -t modules < <("$maker" "$work/songs")
fi

players=(tarvex)
[ -n "$other" ] && players+=(other)
command -v xmp >/dev/null && players+=(xmp)
command -v openmpt123 >/dev/null && players+=(openmpt)

# The command line of a player for a mode, output file and module, into
# the array cmd (paths may hold spaces).
command_for() {
  local player=$1 mode=$2 out=$3 module=$4
  local tarvexMode=() nearest=1
  case $mode in
    interp) tarvexMode=(-i); nearest=0 ;;
    none) ;;
    noclick) tarvexMode=(-n); nearest=0 ;;
  esac
  case $player in
    tarvex) cmd=("$tarvex" "${tarvexMode[@]}" --time "$seconds" -o "$out" "$module") ;;
    other) cmd=("$other" "${tarvexMode[@]}" --time "$seconds" -o "$out" "$module") ;;
    xmp)
      local interpolation=linear
      [ $nearest = 1 ] && interpolation=nearest
      cmd=(xmp -q --nocmd --norc -f 44100 -i "$interpolation" -t "$seconds" -o "$out" "$module") ;;
    openmpt)
      local taps=2
      [ $nearest = 1 ] && taps=1
      cmd=(openmpt123 -q --batch --force --no-float --samplerate 44100 --filter "$taps"
           --end-time "$seconds" -o "$out" "$module") ;;
  esac
}

# Runs a command with its output discarded; prints its wall-clock and CPU
# seconds and its exit status. The player is started straight from the
# timer: a wrapper's own start-up (over a millisecond for GNU time) would be
# counted in every run and push short renders' ratios towards 1. So would
# the first process a fresh interpreter starts, which takes over a
# millisecond longer than the next: a trivial one goes first, untimed.
measure() {
  python3 - "$@" <<'PY'
import os, sys, time
argv = sys.argv[1:]
null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]
try:
    os.wait4(os.posix_spawnp("true", ["true"], os.environ, file_actions=null), 0)
except OSError:
    pass
start = time.perf_counter()
try:
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=null)
except OSError:
    print("0 0 127")
    sys.exit()
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
code = os.waitstatus_to_exitcode(status)
print(f"{wall:.4f} {usage.ru_utime + usage.ru_stime:.4f} {code}")
PY
}

# The peak resident set of a command in KiB, from a run of its own under
# GNU time: a process keeps the peak of whatever ran before its exec, and
# time is smaller than any player, the Python timer is not.
peak_of() {
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/rss"
}

# Seconds of audio in a 16-bit stereo 44100 Hz WAV file (header ignored).
audio_seconds() {
  local bytes
  bytes=$(stat -c %s "$1")
  awk -v b="$bytes" 'BEGIN { printf "%.3f", (b > 44 ? b - 44 : 0) / 176400 }'
}

smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == "" || a < b) }'; }
# Tarvex's time per second of audio over a player's.
ratio() {
  awk -v t="$1" -v ta="$2" -v p="$3" -v pa="$4" \
    'BEGIN { if (ta > 0 && pa > 0 && p > 0) printf " %6.3f", (t / ta) / (p / pa); else printf " %6s", "-" }'
}

printf '%-28s %-8s' module mode
for player in "${players[@]}"; do printf ' %22s' "$player wall/cpu/KiB"; done
for player in "${players[@]:1}"; do printf ' %13s' "t/$player w,c"; done
printf '\n'

for module in "${modules[@]}"; do
  for mode in $modes; do
    declare -A wall=() cpu=() peak=() audio=()
    for ((rep = 0; rep < repeats; rep++)); do
      count=${#players[@]}
      for ((k = 0; k < count; k++)); do
        player=${players[$(((k + rep) % count))]}
        out=$work/$player.wav
        rm -f "$out"
        command_for "$player" "$mode" "$out" "$module"
        read -r w c status <<< "$(measure "${cmd[@]}")"
        # A run that failed or wrote nothing is not a time.
        if [ "$status" != 0 ] || [ ! -s "$out" ]; then
          echo "note: $player failed on $(basename "$module") ($mode), status $status" >&2
          continue
        fi
        smaller "$w" "${wall[$player]:-}" && wall[$player]=$w
        smaller "$c" "${cpu[$player]:-}" && cpu[$player]=$c
        # Memory once per player and mode, in a run that is not timed.
        [ $rep = 0 ] && peak[$player]=$(peak_of "${cmd[@]}")
        audio[$player]=$(audio_seconds "$out")
      done
    done
    printf '%-28s %-8s' "$(basename "$module" | cut -c1-28)" "$mode"
    for player in "${players[@]}"; do
      printf ' %8s %6s %6s' "${wall[$player]:--}" "${cpu[$player]:--}" "${peak[$player]:--}"
    done
    for player in "${players[@]:1}"; do
      ratio "${wall[tarvex]:-0}" "${audio[tarvex]:-0}" "${wall[$player]:-0}" "${audio[$player]:-0}"
      ratio "${cpu[tarvex]:-0}" "${audio[tarvex]:-0}" "${cpu[$player]:-0}" "${audio[$player]:-0}"
    done
    printf '\n'
    unset wall cpu peak audio
  done
done
