#!/usr/bin/env bash
# tests/e2e/output_race_e2e.sh - an output name swapped under the writer never carries the
# document, or print to disk's text, into a file its owner alone may write.
#
# A second user flips the name, in a folder of theirs without the sticky bit (where the kernel
# follows every link), between a plain file of theirs, a named pipe of theirs (kept drained)
# and links to files of the superuser's; meanwhile the superuser runs selfdoc build -o on the
# name many times, and print to disk (Alt-D) on it many times. Print to disk is driven through
# selfdoc preview: the same viewer code and the same POSIX file services as the stub, on the
# virtual screen, so that hundreds of tries take a second instead of a terminal round trip
# each. The files the links name must come through unchanged.
#
# Needs the superuser (to make the second user, removed afterwards); skipped otherwise.
#
# Usage: output_race_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
skip_unless_built "$tool"
skip_unless_installed setpriv useradd userdel
[[ $(id -u) -eq 0 ]] || skip "needs the superuser, to make a second user"
# One build is a process of its own; print to disk's tries run in one, and are many more.
tries=${RACE_TRIES:-400}
disk_tries=$((tries * 10))

# A python the second user can run (the superuser's may live in a folder of theirs).
python=""
for candidate in /usr/bin/python3 /usr/local/bin/python3; do
  if [[ -x "$candidate" ]]; then
    python=$candidate
    break
  fi
done
[[ -n "$python" ]] || skip "no python3 in /usr/bin or /usr/local/bin"

make_work
user="sdrace$$"
made_user=0
flipper=""
on_cleanup() {
  [[ -n "$flipper" ]] && kill "$flipper" 2>/dev/null && wait "$flipper" 2>/dev/null
  ((made_user)) && userdel "$user" >/dev/null 2>&1
  return 0
}

useradd --no-create-home --user-group --shell /bin/false "$user" >/dev/null 2>&1 ||
  skip "useradd could not make a throw-away user"
made_user=1
uid=$(id -u "$user")
gid=$(id -g "$user")
as_user() { setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"; }
as_user "$python" -c 'pass' 2>/dev/null || skip "the second user cannot run $python"

# The second user may pass through the scratch folder to a folder of their own in it.
chmod 0711 "$work"
mkdir "$work/victim" "$work/shared"
chmod 0700 "$work/victim"
chown "$uid:$gid" "$work/shared"
chmod 0755 "$work/shared"
as_user test -w "$work/shared" || skip "the second user cannot reach $work (TMPDIR in a private folder?)"
fingerprint() { stat -c '%i %s %Y %a' "$1" && sha256sum <"$1"; }
# The superuser's files, made anew for each part so that one part's failure is not the next's.
make_victims() {
  rm -f "$work/victim/ro.txt" "$work/victim/rw.txt"
  printf 'read-only: nobody writes this\n' >"$work/victim/ro.txt"
  chmod 0444 "$work/victim/ro.txt"
  printf 'the superuser'"'"'s own, writable by the superuser only\n' >"$work/victim/rw.txt"
  chmod 0644 "$work/victim/rw.txt"
  ro_before=$(fingerprint "$work/victim/ro.txt")
  rw_before=$(fingerprint "$work/victim/rw.txt")
}

cat >"$work/flip.py" <<'PY'
# The second user's loop: the name becomes, again and again, a plain file of theirs, their
# named pipe and a link to each target, every change one rename.
import os, sys, threading
shared, stop, *targets = sys.argv[1:]
fifo = os.path.join(shared, "fifo")
os.mkfifo(fifo, 0o666)
def drain():
    # Opened for reading and writing, the pipe always has a reader and never reports its end.
    fd = os.open(fifo, os.O_RDWR)
    while True:
        os.read(fd, 65536)
threading.Thread(target=drain, daemon=True).start()
out = os.path.join(shared, "out")
step = os.path.join(shared, ".step")
flips = 0
while not os.path.exists(stop):
    # A plain file, the pipe and the first link, then a plain file and the next link each: every
    # change the writers could be caught by (plain to pipe, pipe to link, plain to link) comes.
    for state in ["plain", "pipe"] + targets[:1] + [s for t in targets[1:] for s in ("plain", t)]:
        try:
            os.unlink(step)
        except FileNotFoundError:
            pass
        if state == "plain":
            with open(step, "w") as f:
                f.write("theirs\n")
        elif state == "pipe":
            os.link(fifo, step)
        else:
            os.symlink(state, step)
        os.rename(step, out)
        flips += 1
with open(os.path.join(shared, "flips"), "w") as f:
    f.write(str(flips))
PY
chmod 0644 "$work/flip.py"

printf 'A line of the document.\nAnd another.\n' >"$work/in.txt"
"$tool" build -o "$work/doc" "$work/in.txt" 2>"$work/build-err" || fail_stop "the document could not be built: $(cat "$work/build-err")"

# Starts the second user's loop with these link targets and waits until it runs.
start_flipping() {
  make_victims
  rm -rf "$work/shared/"* "$work/shared/".[!.]* 2>/dev/null
  as_user "$python" "$work/flip.py" "$work/shared" "$work/stop" "$@" &
  flipper=$!
  wait_until 10 test -p "$work/shared/fifo" || fail_stop "the second user's loop did not start"
  wait_until 10 test -e "$work/shared/out" || fail_stop "the second user's loop does not flip"
}
stop_flipping() {
  local count=$2
  touch "$work/stop"
  wait "$flipper" 2>/dev/null
  flipper=""
  rm -f "$work/stop"
  echo "$name: $1: $count tries while the name changed $(cat "$work/shared/flips" 2>/dev/null || echo '?') times"
}

check_victims() {
  local label=$1
  [[ "$(fingerprint "$work/victim/ro.txt")" == "$ro_before" ]] ||
    fail "$label: the read-only file was written through a swapped link"
  [[ "$(fingerprint "$work/victim/rw.txt")" == "$rw_before" ]] ||
    fail "$label: the superuser's file was written through a swapped link"
}

# The tool: a link to a file it may write is written by design, so the only target is the
# read-only file, which it refuses whenever it sees it.
start_flipping "$work/victim/ro.txt"
for ((i = 1; i <= tries; i++)); do
  timeout 10 "$tool" build -o "$work/shared/out" "$work/in.txt" 2>"$work/tool-err"
  status=$?
  if ((status == 124)); then
    fail "build -o: try $i did not end within 10 s"
    break
  fi
  ((status > 1)) && fail "build -o: try $i ended with status $status: $(cat "$work/tool-err")"
  if [[ "$(fingerprint "$work/victim/ro.txt")" != "$ro_before" ]]; then
    check_victims "build -o, try $i"
    break
  fi
done
stop_flipping "build -o" "$tries"
check_victims "build -o"

# Print to disk refuses every link, so both of the superuser's files are targets.
start_flipping "$work/victim/ro.txt" "$work/victim/rw.txt"
keys=""
# Home closes the message box of a refusal, and in the viewer goes to the first line.
for ((i = 1; i <= disk_tries; i++)); do keys+="Alt-D 'out' Enter Home "; done
(cd "$work/shared" && timeout 60 "$tool" preview "$work/doc" --keys "$keys" --screen 0 \
  -o "$work/preview.txt") 2>"$work/preview-err"
status=$?
((status == 0)) || fail "print to disk: selfdoc preview ended with status $status: $(head -c 300 "$work/preview-err")"
stop_flipping "print to disk" "$disk_tries"
check_victims "print to disk"

finish
