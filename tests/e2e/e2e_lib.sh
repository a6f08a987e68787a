# Shared by the end-to-end scripts, sourced after they have set $tarvex and
# $make_mod: a scratch folder removed on every exit, runs of the player with
# their outputs in files, captures, bounded waits and a tmux terminal.
# Sourcing it creates $work and, in it, junk.mod, a file no format takes.
# A check that fails prints why and what the player wrote, and exits 1;
# skip exits 77.

limit=30                   # seconds, for every wait
capture_min=262144         # bytes to see before pressing Enter
capture_keep=$((4 * capture_min))

work=$(mktemp -d "/tmp/tarvex-$(basename "$0" .sh).XXXXXX") || exit 1
pane_pid= reader_pid= sink_pid=
# Each terminal run gets a server of its own: a new one on a killed one's
# socket could race with its shutdown.
socket=$work/tmux.sock
terminal_runs=0
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  for socket in "$work"/tmux*.sock; do
    if [ -S "$socket" ]; then tm kill-server >/dev/null 2>&1; fi
  done
  # the pane's command leads its own process group
  if [ -n "$pane_pid" ]; then kill -KILL -- "-$pane_pid" >/dev/null 2>&1; fi
  if [ -n "$reader_pid" ]; then kill -KILL "$reader_pid" >/dev/null 2>&1; fi
  if [ -n "$sink_pid" ]; then kill -KILL "$sink_pid" >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
printf 'not a module, whatever its name says\n' >"$work/junk.mod"

skip() { echo "SKIP: $*"; exit 77; }
show() {
  local f
  for f in stdout stderr rc; do
    [ -e "$work/$f" ] && { echo "--- $f"; head -c 4000 "$work/$f"; echo; }
  done
}
fail() {
  echo "FAIL: $*"
  show
  if [ -S "$socket" ]; then echo "--- terminal"; screen; fi
  exit 1
}
expect_in() { # FILE TEXT
  grep -qF -- "$2" "$work/$1" || fail "'$2' not in $1"
}
have_rc() { [ -e "$work/rc" ]; }
check_rc() { [ "$(cat "$work/rc")" = "$1" ] || fail "status $(cat "$work/rc"), expected $1"; }

wait_for() { # DESCRIPTION COMMAND...
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

need_tmux() {
  command -v tmux >/dev/null 2>&1 || skip "tmux not found (apt-get install tmux)"
}

# The song to play: $TARVEX_E2E_MODULE or the generated MOD, in $song.
make_song() {
  song=${TARVEX_E2E_MODULE:-}
  if [ -n "$song" ]; then
    song=$(realpath "$song") || fail "no module at $TARVEX_E2E_MODULE"
  else
    song=$work/song.mod
    "$make_mod" "$song" || fail "could not write the test module"
  fi
}

# The capture is a FIFO whose reader keeps the first bytes and discards the
# rest: the file plugin's null device does not pace writes, so a file could
# fill the disk.
start_capture() { # [BYTES_KEPT]
  mkfifo "$work/capture.fifo" || fail "mkfifo"
  sh -c 'head -c "$1" >"$2"; exec cat >/dev/null' capture "${1:-$capture_keep}" \
    "$work/capture.raw" <"$work/capture.fifo" &
  reader_pid=$!
  disown "$reader_pid"
}
reader_done() { ! kill -0 "$reader_pid" 2>/dev/null; }
capture_size() { stat -c %s "$work/capture.raw" 2>/dev/null || echo 0; }
# The player wrote exactly BYTES, fewer than the reader keeps.
expect_capture_of() { # BYTES [DESCRIPTION]
  wait_for "the capture to be complete" reader_done
  [ "$(capture_size)" -eq "$1" ] || fail "captured $(capture_size) bytes, expected ${2:-$1}"
}
expect_sound() {
  [ "$(tr -d '\000' <"$work/capture.raw" | head -c 1 | wc -c)" -eq 1 ] ||
    fail "the capture holds only silence"
}

# Writes the script a run executes: the player with the environment given,
# its outputs in files and its status in rc (written last, atomically).
write_runner() { # NAME=VALUE... -- ARGS...
  local assignment
  {
    echo '#!/bin/sh'
    printf 'cd %q || exit 1\n' "$work"
    while [ "$1" != -- ]; do
      assignment=$1
      printf '%s=%q ' "${assignment%%=*}" "${assignment#*=}"
      shift
    done
    shift
    printf '\\\n'
    printf '  %q' "$tarvex" "$@"
    echo ' >stdout 2>stderr'
    echo 'echo $? >rc.tmp && mv rc.tmp rc'
  } >"$work/run.sh"
  chmod +x "$work/run.sh"
}

# Runs the script written last with no terminal, bounded.
run_written() {
  timeout -k 5 "$limit" "$work/run.sh" </dev/null
  have_rc || fail "the player did not end within $limit seconds"
}

# --- The terminal: a detached tmux pane on a private socket.

# Runs the script written last in a new pane, on a server of its own.
start_pane() {
  unset TMUX
  if [ -S "$socket" ]; then tm kill-server >/dev/null 2>&1; fi
  terminal_runs=$((terminal_runs + 1))
  socket=$work/tmux$terminal_runs.sock
  tm new-session -d -s e2e -x "${pane_width:-120}" -y "${pane_height:-50}" -- "$work/run.sh" || fail "tmux new-session"
  pane_pid=$(tm display-message -p -t e2e '#{pane_pid}' 2>/dev/null)
}
screen() { tm capture-pane -p -J -t e2e -S -100; }
on_screen() { screen | grep -qF -- "$1"; }
expect_screen() { # TEXT
  wait_for "'$1' on the terminal" on_screen "$1"
}
key() { tm send-keys -t e2e "$@"; }

# Runs the script written last on a terminal, presses Enter once
# $capture_min bytes have been captured, and waits for the player to end.
play_until_enter() {
  start_pane
  enough_or_ended() { have_rc || [ "$(capture_size)" -ge "$capture_min" ]; }
  wait_for "$capture_min captured bytes" enough_or_ended
  have_rc && fail "the player ended before Enter was pressed"
  key Enter
  wait_for "the player to end after Enter" have_rc
}
