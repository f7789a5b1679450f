#!/usr/bin/env bash
# tests/e2e/cups_e2e.sh - printing from a real document to a real CUPS scheduler: a private
# cupsd with a raw queue whose device is a small listener that keeps every job's bytes.
#
# Nothing is installed or started for the system: the scheduler has its own configuration,
# spool and logs in a temporary directory and listens only on a unix socket there; the viewer
# reaches it through CUPS_SERVER. The scheduler and the listener are stopped by their own
# process ids when the script ends, whatever the outcome.
#
# Usage: cups_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
export PATH="$PATH:/usr/sbin:/sbin"
skip_unless_built "$tool" "$stub"
skip_unless_installed cupsd lpadmin cupsenable cupsdisable cupsaccept cupsreject lpstat tmux python3
make_work
# The scheduler's children (the socket backend, the filters) run as its user and must reach
# the spool and the temporary files.
chmod 755 "$work"
cupsd_pid=""
listener_pid=""
on_cleanup() {
  for pid in $cupsd_pid $listener_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $cupsd_pid $listener_pid; do
    wait "$pid" 2>/dev/null || true
  done
}

on_failure() {
  show_screen e2e
  echo "--- scheduler log (last lines):" >&2
  tail -n 15 "$work/log/error_log" 1>&2 || true
  echo "---" >&2
}

# --- The private scheduler.
if [[ $(id -u) -eq 0 ]]; then
  # cupsd refuses to run its children as root; lp is the user Debian's own scheduler takes.
  user=lp
  group=$(id -gn lp 2>/dev/null || echo lp)
  system_group=root
else
  user=$(id -un)
  group=$(id -gn)
  system_group=$group
fi
mkdir -p "$work"/{etc/ppd,spool,tmp,cache,state,log,home,jobs}
chmod 777 "$work/jobs"
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
Printcap $work/state/printcap
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
User $user
Group $group
SystemGroup $system_group
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
cat >"$work/etc/cupsd.conf" <<EOF
LogLevel debug
Listen $work/cups.sock
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

# Everything below, the viewer included, talks to that scheduler only; no user settings of
# the machine (lpoptions in HOME, LPDEST, PRINTER) take part.
export CUPS_SERVER="$work/cups.sock"
export HOME="$work/home"
unset LPDEST PRINTER
scheduler_up() { lpstat -r >/dev/null 2>&1 || ! kill -0 "$cupsd_pid" 2>/dev/null; }
wait_until 10 scheduler_up || true
if ! lpstat -r >/dev/null 2>&1; then
  cat "$work/log/cupsd.out" "$work/log/error_log" >&2 2>/dev/null || true
  fail_stop "the private scheduler did not start"
fi

# --- The device: each connection's bytes become one file jobs/N, written when it closes.
cat >"$work/listener.py" <<'EOF'
import os, socket, sys
out = sys.argv[1]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
with open(out + "/port.part", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(out + "/port.part", out + "/port")
n = 0
while True:
    conn, _ = server.accept()
    n += 1
    data = b""
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    conn.close()
    with open("%s/job%d.part" % (out, n), "wb") as f:
        f.write(data)
    os.rename("%s/job%d.part" % (out, n), "%s/job%d" % (out, n))
EOF
python3 "$work/listener.py" "$work/jobs" >"$work/log/listener.out" 2>&1 &
listener_pid=$!
wait_until 5 test -e "$work/jobs/port" || fail_stop "the listener did not start"
device="socket://127.0.0.1:$(cat "$work/jobs/port")"

# A queue without a driver is raw: the scheduler hands the job's bytes to the device as sent.
lpadmin -p selfdoc-raw -E -v "$device" 2>"$work/log/lpadmin.out"
lpadmin -d selfdoc-raw

# --- The document: 70 lines (a page break after line 58), box drawing and accents on line 30,
# below the first screen.
text="$work/text.txt"
for i in $(seq 1 70); do
  if [[ $i -eq 30 ]]; then
    echo "Line 30 ╔══╗ café über"
  else
    echo "Line $i of the printed text"
  fi
done >"$text"
doc="$work/guide"
"$tool" build --stub "$stub" --print on -o "$doc" "$text" >/dev/null

# The printer's streams as they must arrive: code page 437 bytes, 13 10 after every line, 12 13 10 after
# line 58 and at the end (print all), and after the 24 lines of the first screen (P).
python3 - "$text" "$work" <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
enc = [l.encode("cp437") for l in lines]
ff = b"\x0c\r\n"
all_ = b"".join(l + b"\r\n" + (ff if i == 58 else b"") for i, l in enumerate(enc, 1)) + ff
open(sys.argv[2] + "/expected-all", "wb").write(all_)
open(sys.argv[2] + "/expected-screen", "wb").write(b"".join(l + b"\r\n" for l in enc[:24]) + ff)
# Print to disk writes UTF-8, as Linux tools read it, with the same line ends.
open(sys.argv[2] + "/expected-file", "wb").write(
    b"".join(l.encode("utf-8") + b"\r\n" for l in lines))
EOF

# Waits for the listener's file of job n; the scheduler hands jobs on in a few seconds.
wait_job() { wait_until 30 test -e "$work/jobs/job$1"; }
expect_job() {
  local n=$1 expected=$2 what=$3
  if ! wait_job "$n"; then
    fail "$what: no job reached the printer"
  elif ! cmp -s "$work/jobs/job$n" "$expected"; then
    fail "$what: the printer got other bytes"
    cmp "$work/jobs/job$n" "$expected" >&2 || true
  fi
}
jobs_seen() { ls "$work/jobs" | grep -c '^job[0-9]*$' || true; }

# The user's options for the queue go with every job, as lp sends them.
mkdir -p "$HOME/.cups"
printf 'Dest selfdoc-raw job-priority=42\n' >"$HOME/.cups/lpoptions"
# The scheduler's record of job n holds job-priority with the value 42 (an IPP integer).
job_has_priority() {
  python3 - "$work/spool/c0000$1" <<'PY'
import sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
at = data.find(b"job-priority")
sys.exit(0 if at > 0 and data[at + 12:at + 18] == b"\x00\x04\x00\x00\x00\x2a" else 1)
PY
}

start_server
open_pane_with_status e2e "$work/status" "CUPS_SERVER='$CUPS_SERVER' HOME='$HOME' '$doc'" -c "$work"
wait_screen e2e '^Line 24 of the printed text' || fail "the document did not open"

# Alt-P: the whole section, one job.
tmx send-keys -t e2e M-p
expect_job 1 "$work/expected-all" "print all"
wait_until 5 job_has_priority 1 || fail "the job lacks the option kept in lpoptions"
# P: the lines on screen.
tmx send-keys -t e2e P
expect_job 2 "$work/expected-screen" "print screen"
screen_of e2e | grep -q 'Line 1 of the printed text' || fail "the screen changed after printing"

# Alt-D: print to disk, the same lines with no form feeds.
tmx send-keys -t e2e M-d
wait_screen e2e 'Filename :' || fail "no file name prompt"
tmx send-keys -t e2e "saved.txt" Enter
wait_gone e2e 'Filename :' || fail "the prompt stayed"
wait_file "$work/saved.txt" 5 || true
cmp -s "$work/saved.txt" "$work/expected-file" || fail "print to disk wrote other bytes"

# A stopped queue, then one that refuses jobs: the reader is told, nothing is sent.
not_ready() {
  local key=$1 what=$2
  tmx send-keys -t e2e "$key"
  if wait_screen e2e 'Printer not ready'; then
    tmx send-keys -t e2e Space
    wait_gone e2e 'Printer not ready' || fail "$what: the message stayed after a key"
  else
    fail "$what: no \"Printer not ready\""
  fi
}
cupsdisable selfdoc-raw
not_ready P "a stopped queue"
cupsenable selfdoc-raw
cupsreject selfdoc-raw
not_ready M-p "a queue that refuses jobs"
cupsaccept selfdoc-raw

# The Windows stub under Wine prints through Wine's spooler, which hands its jobs on to this
# scheduler: the raw queue gets the same bytes for Alt-P. Only where Wine and the Windows stub
# are there; Wine's prefix lies in the work folder and only its wineserver is ended.
next=3
wine=$(command -v wine64 || command -v wine || true)
[[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[[ -z "$wineserver" && -x /usr/lib/wine/wineserver ]] && wineserver=/usr/lib/wine/wineserver
if [[ -n "$wine" && -n "$wineserver" && -e "$build/selfdoc-windows.exe" ]]; then
  wine_env="WINEPREFIX='$work/wineprefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
  "$tool" build --target windows-x86_64 --print on -o "$work/Guide.exe" "$text" >/dev/null
  open_pane w "CUPS_SERVER='$CUPS_SERVER' HOME='$HOME' $wine_env sh -c '\"\$0\" \"\$1\"; echo \"exit status \$?\"; sleep 60' '$wine' '$work/Guide.exe'" -c "$work"
  if wait_screen w '^Line 24 of the printed text' 60; then
    tmx send-keys -t w M-p
    expect_job "$next" "$work/expected-all" "Windows: print all"
    next=$((next + 1))
    tmx send-keys -t w q
    wait_screen w 'exit status 0' || fail "Windows: the viewer did not end with status 0"
  else
    fail "Windows: the document did not open under Wine"
    show_screen w
  fi
  env WINEPREFIX="$work/wineprefix" "$wineserver" -k >/dev/null 2>&1 || true
else
  echo "cups_e2e: Wine or the Windows stub is missing; the Windows case is left out" >&2
fi

# A queue with a driver gets text: the text-only driver of cups-filters, when there is one.
# That driver prints plain ASCII only (a job with other characters comes out empty), so only
# the first screen, which has none, is printed there.
if lpadmin -p selfdoc-text -E -v "$device" -m drv:///cupsfilters.drv/textonly.ppd \
  2>>"$work/log/lpadmin.out"; then
  lpadmin -d selfdoc-text
  tmx send-keys -t e2e P
  if wait_job "$next"; then
    grep -aq 'Line 1 of the printed text' "$work/jobs/job$next" || fail "the text queue lost line 1"
    grep -aq 'Line 24 of the printed text' "$work/jobs/job$next" || fail "the text queue lost line 24"
    grep -aq 'Line 25 of' "$work/jobs/job$next" && fail "the text queue printed more than the screen"
  else
    fail "print screen to the text queue: no job reached the printer"
  fi
  next=$((next + 1))
  lpadmin -x selfdoc-text
else
  echo "cups_e2e: the text-only driver is not installed; its case is left out" >&2
fi

# No queue at all.
lpadmin -x selfdoc-raw
not_ready P "no default printer"
sleep 1
[[ $(jobs_seen) -eq $((next - 1)) ]] || fail "a job reached the printer while it was not ready"

tmx send-keys -t e2e q
expect_status "$work/status" 0 "the viewer after q" 10

# No server at all: a socket path where nothing listens, and a port where nothing listens.
for server in "$work/no-such.sock" "127.0.0.1:1"; do
  close_pane e2e
  open_pane_with_status e2e "$work/status" "CUPS_SERVER='$server' HOME='$HOME' '$doc'" -c "$work"
  wait_screen e2e '^Line 24 of the printed text' || fail "the document did not open ($server)"
  not_ready P "no print server at $server"
  tmx send-keys -t e2e q
  expect_status "$work/status" 0 "the viewer after q ($server)" 10
done

# --- A server of its own. In "ready" mode it answers whole (with Content-Length) and then keeps
# the connection open, as an HTTP/1.1 server may: the viewer reads each answer to its length and
# goes on at once, where waiting for the close would freeze it for the whole deadline. In
# "stopped" mode the printer lists hundreds of harmless reasons and then one that stops it, in
# more bytes than a short buffer holds; it must not look ready.
cat >"$work/keep_open.py" <<'EOF'
import os, socket, struct, sys, threading
path, mode, out = sys.argv[1], sys.argv[2], sys.argv[3]
def attribute(tag, name, value):
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value
def answer(operation, request_id):
    body = struct.pack(">BBHI", 1, 1, 0, request_id) + b"\x01"
    body += attribute(0x47, b"attributes-charset", b"utf-8")
    body += attribute(0x48, b"attributes-natural-language", b"en")
    if operation == 0x000B:
        body += b"\x04" + attribute(0x23, b"printer-state", struct.pack(">I", 3))
        body += attribute(0x22, b"printer-is-accepting-jobs", b"\x01")
        body += attribute(0x41, b"printer-make-and-model", b"Local Raw Printer")
        reasons = [b"none"] if mode == "ready" else [b"toner-low-warning"] * 300 + [b"media-empty-error"]
        body += attribute(0x44, b"printer-state-reasons", reasons[0])
        for r in reasons[1:]:
            body += attribute(0x44, b"", r)
    elif operation == 0x0005:
        body += b"\x02" + attribute(0x21, b"job-id", struct.pack(">I", 7))
    return body + b"\x03"
def serve(conn):
    data = b""
    while True:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return
            data += chunk
        head, _, data = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        while len(data) < length:
            chunk = conn.recv(65536)
            if not chunk:
                return
            data += chunk
        request, data = data[:length], data[length:]
        operation, request_id = struct.unpack(">HI", request[2:8])
        if operation == 0x0006:
            with open(out + ".part", "wb") as f:
                f.write(request)
            os.rename(out + ".part", out)
        body = answer(operation, request_id)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n"
                     % len(body) + body)
        # "ready": the connection stays open, whatever the request's Connection header says.
        if mode != "ready":
            conn.close()
            return
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(8)
while True:
    conn, _ = server.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
EOF
for mode in stopped ready; do
  sock="$work/keep-open-$mode.sock"
  rm -f "$work/keep-open-job"
  python3 "$work/keep_open.py" "$sock" "$mode" "$work/keep-open-job" &
  listener_pid="$listener_pid $!"
  wait_until 5 test -S "$sock" || fail "the keep-open server did not start"
  tmx kill-session -t e2e 2>/dev/null || true
  open_pane e2e "CUPS_SERVER='$sock' LPDEST=hostile HOME='$HOME' sh -c '\"\$0\"; echo \"exit status \$?\"; sleep 60' '$doc'" -c "$work"
  wait_screen e2e '^Line 24 of the printed text' || fail "the document did not open ($mode)"
  tmx send-keys -t e2e P
  if [[ $mode == stopped ]]; then
    if wait_screen e2e 'Printer not ready' 5; then
      tmx send-keys -t e2e Space
    else
      fail "a stopped printer behind 300 harmless reasons: no \"Printer not ready\""
    fi
    if [[ -e "$work/keep-open-job" ]]; then
      fail "a stopped printer behind 300 harmless reasons was sent a job"
    fi
  else
    wait_file "$work/keep-open-job" 5 ||
      fail "a ready printer on a connection kept open: the job was not sent within 5 s"
    sleep 0.5
    screen_has e2e 'Printing failed|not ready' &&
      fail "a ready printer on a connection kept open: the print failed"
    grep -aq 'Line 24 of the printed text' "$work/keep-open-job" ||
      fail "a ready printer on a connection kept open: the job lacks the screen's lines"
  fi
  tmx send-keys -t e2e q
  wait_screen e2e 'exit status 0' || fail "the viewer did not end with status 0 ($mode)"
done

finish
