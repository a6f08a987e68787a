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
# shellcheck source=e2e_lib.sh source-path=SCRIPTDIR
. "$here/e2e_lib.sh"

# The player's -d option came with ALSA output: an older player cannot run
# the ALSA cases.
need_alsa_option() {
  "$tarvex" --help 2>&1 | grep -qE -- '--device|(^|[[:space:],])-d[[:space:],]' ||
    skip "this player has no -d option"
}

# The player on the test configuration.
write_alsa_runner() { # ARGS...
  write_runner ALSA_CONFIG_PATH="$config" TARVEX_ALSA_CAPTURE="$work/capture.fifo" -- "$@"
}
run_without_terminal() { # ARGS...
  write_alsa_runner "$@"
  run_written
}

make_song

case $test_case in
alsa-play)
  need_alsa_option
  need_tmux
  start_capture
  write_alsa_runner -d alsa "$song"
  play_until_enter
  check_rc 0
  expect_in stdout "Now playing.. hit enter to stop"
  expect_sound
  ;;

alsa-timed)
  need_alsa_option
  # 1.5 s of 16-bit mono at 8000 Hz, played out to the last frame.
  bytes=$((8000 * 3 / 2 * 2))
  start_capture $((2 * bytes))
  run_without_terminal -d alsa -m -f 8000 --time=1.5 "$song"
  check_rc 0
  expect_capture_of "$bytes"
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
