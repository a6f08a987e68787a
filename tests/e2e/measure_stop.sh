#!/bin/bash
# Measures the time from Enter to silence, not a test: the player plays the
# generated song on a terminal (tmux) through a private PulseAudio server
# with a null sink, which plays in real time; parec records the sink's
# monitor into paced_sink (unpaced here), which notes when it last heard
# sound. OSS goes through padsp's emulation, ALSA through ALSA's pulse
# plugin when it is installed.
#
# usage: measure_stop.sh TARVEX MAKE_TEST_MOD PACED_SINK [oss|alsa] [RUNS]
# Extra player options come from $TARVEX_OPTIONS (e.g. QV_FRAGSIZE=12 in the
# environment changes the OSS fragments).
set -u
tarvex=$(realpath "${1:?tarvex}")
make_mod=$(realpath "${2:?make_test_mod}")
sink=$(realpath "${3:?paced_sink}")
device=${4:-oss}
runs=${5:-5}
libpulsedsp=/usr/lib/x86_64-linux-gnu/pulseaudio/libpulsedsp.so
command -v pulseaudio >/dev/null && command -v parec >/dev/null && command -v tmux >/dev/null ||
  { echo "needs pulseaudio, parec (pulseaudio-utils) and tmux"; exit 77; }

work=$(mktemp -d /tmp/tarvex-stop.XXXXXX) || exit 1
export PULSE_RUNTIME_PATH=$work HOME=$work PULSE_SERVER=unix:$work/native
server= recorder=
tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pulseaudio -n --daemonize=no --exit-idle-time=-1 -L "module-null-sink sink_name=out" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/native" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
"$make_mod" "$work/song.mod" || exit 1

if [ "$device" = oss ]; then
  run_env="LD_PRELOAD=$libpulsedsp"
  options="-q ${TARVEX_OPTIONS:-}"
else
  run_env=
  options="-q -d alsa ${TARVEX_OPTIONS:-}"
fi
for run in $(seq "$runs"); do
  rm -f "$work/rc" "$work/heard"
  parec -d out.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 2>/dev/null |
    "$sink" 1000000000 "$work/heard" &
  recorder=$!
  printf '#!/bin/sh\nenv %s %q %s %q >/dev/null 2>&1\necho $? >%q\n' \
    "$run_env" "$tarvex" "$options" "$work/song.mod" "$work/rc" >"$work/run.sh"
  chmod +x "$work/run.sh"
  tm new-session -d -s stop -x 100 -y 20 "$work/run.sh"
  sleep 2.5
  pressed=$(date +%s%N)
  tm send-keys -t stop Enter
  for _ in $(seq 500); do [ -e "$work/rc" ] && break; sleep 0.01; done
  ended=$(date +%s%N)
  sleep 1
  heard=$(cut -d' ' -f2 "$work/heard")
  echo "$device run $run: Enter to silence $(((heard - pressed) / 1000000)) ms," \
    "to the end of the process $(((ended - pressed) / 1000000)) ms, status $(cat "$work/rc")"
  kill "$recorder" 2>/dev/null
  recorder=
  tm kill-server >/dev/null 2>&1
done
