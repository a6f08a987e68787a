#!/bin/bash
# End-to-end runs of the built player against an emulated OSS device:
# libaoss (alsa-oss) preloaded, with ALSA's file plugin over its null device,
# so what the player writes to "/dev/dsp" lands in a capture file.
#
# usage: e2e.sh CASE TARVEX MAKE_TEST_MOD [PACED_SINK [DEMO_SONG]]
#   no-device       no emulation: the device cannot be opened (status 255)
#   unknown-module  the device is opened and configured, then the file is
#                   refused as "Unknown module type" (status 255)
#   play            plays a song on a terminal (a detached tmux pane on a
#                   private socket), presses Enter once enough PCM has been
#                   captured, checks the texts, status 0 and the capture.
#   timed           plays a song without a terminal until --time ends it,
#                   checks status 0 and the captured byte count.
#                   Both take $TARVEX_E2E_MODULE, or a generated MOD.
#   keys            plays on a terminal (standard input and output) into a
#                   paced sink: song information, the status line, the key
#                   list, pause (the sink gets nothing), q, the terminal's
#                   mode put back and typed-ahead input discarded; then the
#                   position keys on DEMO_SONG, when given.
#   signals         SIGINT (Ctrl-C), SIGTERM and SIGHUP end the player with
#                   the terminal put back; Ctrl-Z puts it back too, and
#                   SIGCONT takes up the key mode again.
#   playlist        files in turn: each once without a terminal; a bad file
#                   is named with its error and skipped, and its status is the
#                   run's; > and < on a terminal, also around a bad file.
#   stdin           the module on standard input ("-"): the keys come from
#                   the terminal, which is put in key mode.
# The paced cases need the fourth argument, the paced_sink tool.
# measure_stop.sh beside this script measures the time from Enter to silence.
# Exit status: 0 passed, 1 failed, 77 skipped (the reason is printed).
set -u

test_case=${1:?case}
tarvex=$(realpath "${2:?tarvex binary}")
make_mod=$(realpath "${3:?test module writer}")
paced_sink=${4:+$(realpath "$4")}
demo_song=${5:+$(realpath "$5")}  # a song of several positions
here=$(cd "$(dirname "$0")" && pwd)
libaoss=${TARVEX_LIBAOSS:-/usr/lib/x86_64-linux-gnu/libaoss.so.0}
preload=$libaoss           # what the runs preload
# shellcheck source=e2e_lib.sh source-path=SCRIPTDIR
. "$here/e2e_lib.sh"

need_emulation() {
  [ -r "$libaoss" ] || skip "libaoss not found at $libaoss (apt-get install alsa-oss)"
}

# A sanitized player would refuse to start with a library preloaded before
# its runtime (the order does not matter here), and would report what the
# emulation itself leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

# The player with the emulation on ALSA configuration CONFIG.
write_oss_runner() { # CONFIG ARGS...
  local config=$1
  shift
  write_runner ALSA_CONFIG_PATH="$config" TARVEX_E2E_CAPTURE="$work/capture.fifo" \
    ALSA_OSS_DEBUG=1 LD_PRELOAD="$preload" -- "$@"
}
run_without_terminal() { # CONFIG ARGS...
  write_oss_runner "$@"
  run_written
}

# The song to play, skipping while no format takes it (a short render tells).
need_song() {
  make_song
  (cd "$work" && "$tarvex" --time=0 -o probe.wav "$song" >probe.out 2>&1)
  if grep -qF "Unknown module type" "$work/probe.out"; then
    skip "no format plays $(basename "$song") yet"
  fi
}

# --- Runs on a terminal of their own, into a paced sink.

# The sink plays 16-bit stereo at 44100 Hz: the player's pace is real time.
start_paced_capture() {
  [ -n "$paced_sink" ] || fail "no paced_sink tool given"
  mkfifo "$work/capture.fifo" || fail "mkfifo"
  "$paced_sink" 176400 "$work/sink" <"$work/capture.fifo" &
  sink_pid=$!
  disown "$sink_pid"
}
sink_bytes() { cut -d' ' -f1 "$work/sink" 2>/dev/null || echo 0; }
sink_last_sound() { cut -d' ' -f2 "$work/sink" 2>/dev/null || echo 0; }

# The player with standard input and output on the pane's terminal (standard
# error in a file), its process id in pid, the terminal's mode before and
# after in stty.before and stty.after, anything typed ahead and left unread
# in leaked, and its status in rc.
write_terminal_runner() { # ARGS...
  {
    echo '#!/bin/sh'
    printf 'cd %q || exit 1\n' "$work"
    echo 'stty -g >stty.before'
    # The signals a key sends to the whole group are the player's to handle.
    echo 'trap : INT TSTP'
    # Small fragments: the emulation plays out what it holds before a stop
    # or a pause takes effect, up to its whole buffer (12 s by default).
    printf 'QV_FRAGSIZE=12 ALSA_CONFIG_PATH=%q TARVEX_E2E_CAPTURE=%q LD_PRELOAD=%q \\\n' \
      "$here/asound-capture.conf" "$work/capture.fifo" "$preload"
    printf '  sh -c %q sh' 'echo $$ >pid; exec "$@"'
    printf ' %q' "$tarvex" "$@"
    [ -n "${runner_stdin:-}" ] && printf ' <%q' "$runner_stdin"
    echo ' 2>stderr'
    echo 'status=$?'
    echo 'stty -g >stty.after'
    echo 'if read -t 1 line; then echo "$line" >leaked; fi'
    echo 'echo $status >rc.tmp && mv rc.tmp rc'
    echo 'sleep 60'  # the pane stays for capture-pane
  } >"$work/run.sh"
  chmod +x "$work/run.sh"
}

start_on_terminal() { # ARGS...
  need_emulation
  need_tmux
  rm -f "$work/rc" "$work/pid" "$work/leaked" "$work/stty.after" "$work/capture.fifo" "$work/sink"
  start_paced_capture
  write_terminal_runner "$@"
  start_pane
  pane_tty=$(tm display-message -p -t e2e '#{pane_tty}' 2>/dev/null)
  wait_for "the player to start" test -s "$work/pid"
  player_pid=$(cat "$work/pid")
}
expect_rc_restored() { # STATUS
  wait_for "the player to end" have_rc
  check_rc "$1"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's mode was not put back"
  [ -e "$work/leaked" ] && fail "typed input reached the shell: $(cat "$work/leaked")"
  return 0
}
terminal_mode() { stty -a -F "$pane_tty" 2>/dev/null; }
in_key_mode() { terminal_mode | grep -qE '(^| )-icanon( |$)'; }
in_line_mode() { terminal_mode | grep -qE '(^| )icanon( |$)'; }
sink_grows() {
  local before
  before=$(sink_bytes)
  sleep 0.3
  [ "$(sink_bytes)" -gt "$before" ]
}

status_lines() { screen | grep -E '^(Position |[0-9]+/[0-9]+ )'; }

case $test_case in
view)
  # The live view at three widths: it shows the row, every line fits, and
  # redrawing in place leaves the screen's line count as it was.
  make_song
  for pane_width in 30 80 200; do
    start_on_terminal --pattern --channels "$song"
    # the status line, in its short form at 30 columns: position, row, time
    wait_for "the row on the terminal" eval \
      'screen | grep -qE "^(Position [0-9]+/[0-9]+  Row [0-9]+  |[0-9]+/[0-9]+ [0-9]+ [0-9])"'
    first=$(screen | wc -l)
    sleep 1
    [ "$(screen | wc -l)" = "$first" ] || fail "the screen grew at $pane_width columns"
    # Without the view the information is printed once, as it comes; the
    # status line is still cut to the width.
    lines=screen
    [ -n "${TARVEX_E2E_NO_VIEW:-}" ] && lines=status_lines
    [ "$($lines | awk -v w="$pane_width" 'length($0) > w' | wc -l)" = 0 ] ||
      fail "a line wider than $pane_width columns"
    # the pattern rows, the one playing marked, where there is room for them
    if [ "$pane_width" -ge 80 ] && [ -z "${TARVEX_E2E_NO_VIEW:-}" ]; then
      screen | grep -qE '^ *[0-9]+>' || fail "no pattern row playing at $pane_width columns"
    fi
    key q
    expect_rc_restored 0
    grep -q "unrecognized option" "$work/stderr" && fail "--pattern or --channels not taken"
  done
  ;;
no-device)
  if [ -r "$libaoss" ]; then
    : >"$work/empty.conf"  # an ALSA without devices
    run_without_terminal "$work/empty.conf" junk.mod
  else
    [ -e /dev/dsp ] && skip "neither libaoss nor a missing /dev/dsp to test with"
    preload=
    run_without_terminal /dev/null junk.mod
  fi
  check_rc 255
  expect_in stdout "Error: Cannot open sounddevice"
  ;;

unknown-module)
  need_emulation
  start_capture
  run_without_terminal "$here/asound-capture.conf" -f 22050 junk.mod
  check_rc 255
  expect_in stdout "Error: Unknown module type"
  # configured before the file was identified
  expect_in stderr 'SNDCTL_DSP_SPEED'
  expect_in stderr '[22050]) -> [22050]'
  expect_in stderr 'SNDCTL_DSP_GETBLKSIZE'
  ;;

play)
  need_emulation
  need_tmux
  need_song
  start_capture
  write_oss_runner "$here/asound-capture.conf" "$song"
  play_until_enter
  check_rc 0
  printf 'Tarvex 1.00b3 Linux\nSee README.DOC for more information\n\n%s\n' \
    $'\nNow playing.. hit enter to stop' >"$work/expected"
  cmp -s "$work/expected" "$work/stdout" || fail "not the banner and 'Now playing' lines"
  expect_sound
  ;;

timed)
  # No terminal: only the time limit ends the playback.
  need_emulation
  need_song
  start_capture
  run_without_terminal "$here/asound-capture.conf" -m -f 8000 --time=1.5 "$song"
  check_rc 0
  expect_capture_of $((8000 * 3 / 2 * 2)) "1.5 s of 16-bit mono"
  ;;

keys)
  need_song
  start_on_terminal "$song"
  expect_screen "Position "
  on_screen "File:        $song" || fail "no song information"
  on_screen "Duration:    0:07.6" || fail "no duration"
  in_key_mode || fail "the terminal is not in key mode while playing"
  wait_for "the sink to take sound" sink_grows
  key h
  expect_screen "Keys while playing on a terminal:"
  key Space
  expect_screen "paused"
  # What was on its way drains: the FIFO's 64 KiB alone is 0.37 s of sound,
  # and the emulation's four 4 KiB fragments 0.09 s more.
  sleep 0.6
  paused_at=$(sink_bytes)
  sleep 0.6
  [ "$(sink_bytes)" = "$paused_at" ] ||
    fail "the sink took $(($(sink_bytes) - paused_at)) bytes while paused"
  key Space
  wait_for "the sound to come back" sink_grows
  # q, then more that must never reach the shell
  key "qecho leaked" Enter
  expect_rc_restored 0
  if [ -n "$demo_song" ]; then
    start_on_terminal "$demo_song"
    expect_screen "Position 0/4"
    key n
    expect_screen "Position 1/4"
    key Right
    expect_screen "Position 2/4"
    key p
    expect_screen "Position 1/4"  # the status line is rewritten in place
    key Left
    expect_screen "Position 0/4"
    key q
    expect_rc_restored 0
  fi
  ;;

signals)
  need_song
  for signal in INT TERM HUP; do
    start_on_terminal "$song"
    expect_screen "Position "
    in_key_mode || fail "not in key mode before SIG$signal"
    if [ $signal = INT ]; then key C-c; else kill -s $signal "$player_pid"; fi
    expect_rc_restored $((128 + $(kill -l $signal)))
    echo "SIG$signal: status $(cat "$work/rc"), terminal put back"
  done
  start_on_terminal "$song"
  expect_screen "Position "
  key C-z
  wait_for "the terminal's mode to come back on Ctrl-Z" in_line_mode
  kill -s CONT -- "-$pane_pid"
  wait_for "the key mode again after SIGCONT" in_key_mode
  wait_for "the sound after SIGCONT" sink_grows
  key q
  expect_rc_restored 0
  echo "SIGTSTP/SIGCONT: terminal put back, then key mode again"
  ;;

playlist)
  need_emulation
  need_song
  start_capture
  run_without_terminal "$here/asound-capture.conf" "$song" "$song"
  check_rc 0
  printf 'Tarvex 1.00b3 Linux\nSee README.DOC for more information\n\n%s\n%s\n' \
    $'\nNow playing.. hit enter to stop' $'\nNow playing.. hit enter to stop' >"$work/expected"
  cmp -s "$work/expected" "$work/stdout" || fail "not two 'Now playing' lines"
  # a reader for the next run's capture
  rm -f "$work/rc" "$work/capture.fifo"
  start_capture
  run_without_terminal "$here/asound-capture.conf" "$song" junk.mod "$song"
  check_rc 255
  [ "$(grep -c 'Now playing' "$work/stdout")" = 2 ] || fail "the file after the bad one did not play"
  grep -A1 -xF "Skipping 'junk.mod':" "$work/stdout" | grep -qxF "Error: Unknown module type" ||
    fail "the bad file was not named before its error"
  start_on_terminal --loop "$song" "$song"
  expect_screen "(1 of 2)"
  key ">"
  expect_screen "(2 of 2)"
  key "<"
  # the live view shows the file playing; the information of the last one is the latest
  wait_for "the first file again" eval 'screen | grep -F "of 2)" | tail -n 1 | grep -qF "(1 of 2)"'
  key q
  expect_rc_restored 0
  # The keys step over a bad file both ways; it is reported once.
  start_on_terminal --loop "$song" junk.mod "$song"
  expect_screen "(1 of 3)"
  key ">"
  expect_screen "(3 of 3)"
  key "<"
  wait_for "the first file again" eval 'screen | grep -F "of 3)" | tail -n 1 | grep -qF "(1 of 3)"'
  key q
  expect_rc_restored 255
  # The live view's screen is gone now: the terminal shows what was printed.
  [ "$(screen | grep -c "Skipping 'junk.mod'")" = 1 ] || fail "the bad file was not reported once"
  ;;

stdin)
  need_song
  runner_stdin=$song start_on_terminal -
  expect_screen "File:        -"
  in_key_mode || fail "the terminal is not in key mode while the module comes from standard input"
  # A key alone, without Enter, is only read in key mode.
  key q
  expect_rc_restored 0
  ;;

*)
  echo "unknown case $test_case" >&2
  exit 2
  ;;
esac
echo "PASS: $test_case"
