#!/bin/bash
# End-to-end runs of the built player on ALSA without a sound card: ALSA's
# file plugin over its null device (tests/device/alsa-file.conf, through
# ALSA_CONFIG_PATH), so what the player writes to the PCM lands in a capture.
#
# usage: alsa_e2e.sh CASE TARVEX MAKE_TEST_MOD
#   alsa-play     plays a song with -d alsa on a terminal (a detached tmux
#                 pane on a private socket), presses Enter once enough PCM
#                 has been captured, checks the texts, status 0 and the capture
#   alsa-timed    plays without a terminal until --time ends it: every frame
#                 of the time reaches the PCM
#   alsa-bad-pcm  -d alsa:NAME with an unknown PCM: one error line naming
#                 it and ALSA's reason, status 255
#   oss-advice    no "/dev/dsp": the error line, then a line on standard
#                 error saying how to play anyway, status 255
# Each run takes $TARVEX_E2E_MODULE, or a generated MOD.
# Exit status: 0 passed, 1 failed, 77 skipped (the reason is printed).
set -u

test_case=${1:?case}
tarvex=$(realpath "${2:?tarvex binary}")
make_mod=$(realpath "${3:?test module writer}")
here=$(cd "$(dirname "$0")" && pwd)
config=$here/../device/alsa-file.conf
limit=30            # seconds, for every wait
capture_min=262144  # bytes to see before pressing Enter

work=$(mktemp -d /tmp/tarvex-alsa-e2e.XXXXXX) || exit 1
pane_pid= reader_pid=
tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
cleanup() {
  if [ -S "$work/tmux.sock" ]; then tm kill-server >/dev/null 2>&1; fi
  # the pane's command leads its own process group
  if [ -n "$pane_pid" ]; then kill -KILL -- "-$pane_pid" >/dev/null 2>&1; fi
  if [ -n "$reader_pid" ]; then kill -KILL "$reader_pid" >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

skip() { echo "SKIP: $*"; exit 77; }
fail() {
  local f
  echo "FAIL: $*"
  for f in stdout stderr rc; do
    [ -e "$work/$f" ] && { echo "--- $f"; head -c 4000 "$work/$f"; echo; }
  done
  exit 1
}
expect_in() { grep -qF -- "$2" "$work/$1" || fail "'$2' not in $1"; }
check_rc() { [ "$(cat "$work/rc")" = "$1" ] || fail "status $(cat "$work/rc"), expected $1"; }
have_rc() { [ -e "$work/rc" ]; }
wait_for() { # DESCRIPTION COMMAND...
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# The player's -d option came with ALSA output: an older player cannot run
# the ALSA cases.
need_alsa_option() {
  "$tarvex" --help 2>&1 | grep -qE -- '--device|(^|[[:space:],])-d[[:space:],]' ||
    skip "this player has no -d option"
}

# The capture is a FIFO whose reader keeps the first bytes and discards the
# rest: the null device does not pace writes, so a file could fill the disk.
start_capture() { # BYTES_KEPT
  mkfifo "$work/capture.fifo" || fail "mkfifo"
  sh -c 'head -c "$1" >"$2"; exec cat >/dev/null' capture "$1" "$work/capture.raw" \
    <"$work/capture.fifo" &
  reader_pid=$!
  disown "$reader_pid"
}
reader_done() { ! kill -0 "$reader_pid" 2>/dev/null; }

# The script a run executes: the player on the test configuration, its
# outputs in files and its status in rc (written last, atomically).
write_runner() { # ARGS...
  {
    echo '#!/bin/sh'
    printf 'cd %q || exit 1\n' "$work"
    printf 'ALSA_CONFIG_PATH=%q TARVEX_ALSA_CAPTURE=%q \\\n' "$config" "$work/capture.fifo"
    printf '  %q' "$tarvex" "$@"
    echo ' >stdout 2>stderr'
    echo 'echo $? >rc.tmp && mv rc.tmp rc'
  } >"$work/run.sh"
  chmod +x "$work/run.sh"
}
run_without_terminal() { # ARGS...
  write_runner "$@"
  timeout -k 5 "$limit" "$work/run.sh" </dev/null
  have_rc || fail "the player did not end within $limit seconds"
}

song=${TARVEX_E2E_MODULE:-}
if [ -n "$song" ]; then
  song=$(realpath "$song") || fail "no module at $TARVEX_E2E_MODULE"
else
  song=$work/song.mod
  "$make_mod" "$song" || fail "could not write the test module"
fi
printf 'not a module, whatever its name says\n' >"$work/junk.mod"

case $test_case in
alsa-play)
  need_alsa_option
  command -v tmux >/dev/null 2>&1 || skip "tmux not found (apt-get install tmux)"
  start_capture $((4 * capture_min))
  write_runner -d alsa "$song"
  unset TMUX
  tm new-session -d -s e2e -x 120 -y 40 -- "$work/run.sh" || fail "tmux new-session"
  pane_pid=$(tm display-message -p -t e2e '#{pane_pid}' 2>/dev/null)
  capture_size() { stat -c %s "$work/capture.raw" 2>/dev/null || echo 0; }
  enough_or_ended() { have_rc || [ "$(capture_size)" -ge "$capture_min" ]; }
  wait_for "$capture_min captured bytes" enough_or_ended
  have_rc && fail "the player ended before Enter was pressed"
  tm send-keys -t e2e Enter
  wait_for "the player to end after Enter" have_rc
  check_rc 0
  expect_in stdout "Now playing.. hit enter to stop"
  [ "$(tr -d '\000' <"$work/capture.raw" | head -c 1 | wc -c)" -eq 1 ] ||
    fail "the capture holds only silence"
  ;;

alsa-timed)
  need_alsa_option
  # 1.5 s of 16-bit mono at 8000 Hz, played out to the last frame.
  bytes=$((8000 * 3 / 2 * 2))
  start_capture $((2 * bytes))
  run_without_terminal -d alsa -m -f 8000 --time=1.5 "$song"
  check_rc 0
  wait_for "the capture to be complete" reader_done
  [ "$(stat -c %s "$work/capture.raw")" -eq "$bytes" ] ||
    fail "captured $(stat -c %s "$work/capture.raw") bytes, expected $bytes"
  ;;

alsa-bad-pcm)
  need_alsa_option
  run_without_terminal -d alsa:tarvex_no_such_pcm "$song"
  check_rc 255
  expect_in stdout "Error: Cannot open ALSA device 'tarvex_no_such_pcm': No such file or directory"
  [ "$(wc -l <"$work/stdout")" -eq 4 ] || fail "more than the banner and the error line"
  [ -s "$work/stderr" ] && fail "ALSA's own diagnostics reached standard error"
  ;;

oss-advice)
  [ -e /dev/dsp ] && skip "this machine has a /dev/dsp"
  run_without_terminal junk.mod
  check_rc 255
  expect_in stdout "Error: Cannot open sounddevice"
  expect_in stderr "-d alsa"
  expect_in stderr "-o FILE"
  ;;

*)
  echo "unknown case $test_case" >&2
  exit 2
  ;;
esac
echo "PASS: $test_case"
