#!/usr/bin/env bash
# The battle link under a steady load through the running host and module: the packed sample,
# its start script replaced by soak/main_nopack.lua, logs in at the test account server and
# starts a battle at the test battle server in its soak mode, which streams numbered messages
# at RATE a second for SECONDS; the scripts count them and check their order. Prints the
# figures (frames_sent, frames_received, out_of_order, rss_start_mb, rss_end_mb: the host's
# resident size when the stream begins and when its last message has gone out) and fails when a
# message was lost or came out of order, or, in a build without sanitizers (whose allocators
# keep freed memory a while), when the resident size grew by more than 4 MB. No figure of time
# is checked.
#   Usage: Soak.sh BUILD_DIR [SECONDS [RATE]]   (5 s at 2,000 a second unless given)
# CI runs the short one; the long one is run by hand on a quiet machine:
#   bash tests/sample_road/Soak.sh build 60 2000
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: Soak.sh BUILD_DIR [SECONDS [RATE]]}" && pwd)
seconds=${2:-5}
rate=${3:-2000}

work=$build/soak-packed
bash "$root/scripts/pack-sample" "$work" >/dev/null
cp "$root/tests/sample_road/soak/"*.lua "$work/"
servers=$build/soak-servers.txt
output=$build/soak-run.txt
: >"$servers"

pids=()
stop_all() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done; }
trap stop_all EXIT
"$build/tests/AccountServer" --refuse-first >>"$servers" 2>&1 & pids+=($!)
"$build/tests/BattleServer" --soak-seconds "$seconds" --soak-rate "$rate" >>"$servers" 2>&1 & pids+=($!)
port_of() {
  for _ in $(seq 100); do
    p=$(sed -n "s/^$1 server port \([0-9]*\)$/\1/p" "$servers")
    [ -n "$p" ] && { echo "$p"; return; }
    sleep 0.05
  done
  echo "Soak.sh: the $1 server did not start" >&2; exit 1
}
account_port=$(port_of account)
battle_port=$(port_of battle)
printf '[Sample]\r\nAddress=127.0.0.1\r\nLocalPort=%s\r\n' "$account_port" >"$work/data/game/ini/server.ini"
mkdir -p "$work/QlobData/Config"
printf '<QlobClient>\n  <Role id="10001" name="SampleHero"/>\n  <BattleServer address="127.0.0.1" port="%s"/>\n</QlobClient>\n' \
  "$battle_port" >"$work/QlobData/Config/Client.xml"

# The host's frames are bounded by far more than the stream needs: a hang ends as a failure.
frames=$(( (seconds + 60) * 200 ))
"$build/host/ludrack_host" --work "$work" --frames "$frames" --clock-step 25 >"$output" 2>&1 &
host=$!
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$host/status" 2>/dev/null || true; }
rss_start='' rss_end=''
while kill -0 "$host" 2>/dev/null; do
  if [ -z "$rss_start" ] && grep -q '^battle server: soak: the stream begins' "$servers"; then
    rss_start=$(rss_mb)
  fi
  if [ -n "$rss_start" ]; then
    now=$(rss_mb)
    [ -n "$now" ] && rss_end=$now
    grep -q '^battle server: soak: .* messages sent' "$servers" && break
  fi
  sleep 0.2
done
status=0
wait "$host" || status=$?
stop_all
trap - EXIT

line=$(grep '^soak: messages received' "$output" || true)
sent=$(sed -n 's/^battle server: soak: \([0-9]*\) of .*/\1/p' "$servers")
received=$(sed -n 's/^soak: messages received \([0-9]*\),.*/\1/p' <<<"$line")
disorder=$(sed -n 's/.*out of order \([0-9]*\),.*/\1/p' <<<"$line")
echo "soak: ${seconds} s at ${rate} a second, host exit status $status"
echo "frames_sent=${sent:-?} frames_received=${received:-?} out_of_order=${disorder:-?} rss_start_mb=${rss_start:-?} rss_end_mb=${rss_end:-?}"
fail=''
[ "$status" -eq 0 ] || fail="the host ended with status $status"
[ "${sent:-}" = "$(( seconds * rate ))" ] || fail="the server sent ${sent:-nothing} of $(( seconds * rate ))"
[ "${received:-}" = "${sent:-x}" ] || fail="the scripts received ${received:-nothing} of ${sent:-?}"
[ "${disorder:-}" = "0" ] || fail="${disorder:-some} messages out of order"
if grep -qE 'Sanitizer|runtime error' "$output" "$servers"; then fail="a sanitizer reported"; fi
sanitized=$(sed -n 's/^GC_SANITIZE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -z "$sanitized" ] && [ -n "$rss_start" ] && [ -n "$rss_end" ] &&
   awk -v a="$rss_start" -v b="$rss_end" 'BEGIN { exit !(b - a > 4) }'; then
  fail="the resident size grew from $rss_start MB to $rss_end MB"
fi
if [ -n "$fail" ]; then
  echo "soak failed: $fail"
  echo "== test servers"; cat "$servers"
  echo "== run log"; tail -n 40 "$output"
  exit 1
fi
echo "soak passed: every message came once and in order"
