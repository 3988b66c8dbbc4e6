#!/usr/bin/env bash
# A long real run, as a night's run would go: PROFILES (default 100) profiles of the demo script through
# profilehost and real headless Chromium, PARALLEL (default 4) at once, with --retries 2 and --html, and
# with profilehost failing the first start of every tenth profile (FAULTY, default 10), so those are tried
# again after the others (FAULTY=0: no fault).
# Run from the repository root:
#   bench/long_real_run.sh
# Environment: BUILD_DIR (default build), PROFILES, PARALLEL, FAULTY.
# Prints: wall time, profiles ok and started on which attempt, processes left, the runner's peak resident
# memory (GNU time) and the browsers' peak memory (the sum of the resident memory of every process under
# profilehost, sampled each second).
set -euo pipefail

BUILD_DIR=${BUILD_DIR:-build}
PROFILES=${PROFILES:-100}
PARALLEL=${PARALLEL:-4}
FAULTY=${FAULTY:-10}
if [ ! -f bench/long_real_run.sh ]; then
  echo "run this from the repository root" >&2
  exit 2
fi
cmake --build "$BUILD_DIR" --target zelvanetool-run profilehost -j2 >/dev/null
bin="$BUILD_DIR/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-long-run.XXXXXX")

ids=""
for i in $(seq "$PROFILES"); do ids="$ids${ids:+,}night-$i"; done
fault=()
if [ "$FAULTY" -gt 0 ]; then
  faulty=""
  for i in $(seq "$FAULTY" "$FAULTY" "$PROFILES"); do faulty="$faulty${faulty:+,}night-$i"; done
  [ -n "$faulty" ] && fault=(--fault start-fails-first --fault-profiles "$faulty")
fi

. bench/profilehost.sh
sampler_pid=""
stop_all() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null || true
  stop_profilehost
}
trap stop_all EXIT
start_profilehost "$bin" "$work" --profiles "$ids" "${fault[@]}"
sed "s/127\.0\.0\.1:35000/127.0.0.1:$port/g" resources/examples/local-demo.json >"$work/demo.json"

# The browsers' memory: every second, the summed RSS (kB) of profilehost's descendants.
(
  while kill -0 "$host_pid" 2>/dev/null; do
    ps -eo pid=,ppid=,rss= | awk -v root="$host_pid" '
      { parent[$1] = $2; rss[$1] = $3 }
      END {
        total = 0
        for (p in parent) {
          q = p
          while (q in parent && q != root && q > 1) q = parent[q]
          if (q == root && p != root) total += rss[p]
        }
        print total
      }'
    sleep 1
  done
) >"$work/browser-rss" &
sampler_pid=$!

mkdir -p "$work/run"
start=$(date +%s.%N)
status=0
/usr/bin/time -f "%M" -o "$work/run/rss" "$bin/zelvanetool-run" run --script "$work/demo.json" \
  --profiles "${ids//,/;}" --port "$port" --program-dir "$work/run" --parallel "$PARALLEL" --retries 2 \
  --report "$work/run/report.json" --html "$work/run/report.html" >"$work/run/log" 2>"$work/run/stderr" ||
  status=$?
end=$(date +%s.%N)
kill "$sampler_pid" 2>/dev/null || true
wait "$sampler_pid" 2>/dev/null || true
sampler_pid=""
stop_all

left=0
for p in /proc/[0-9]*; do
  if grep -qs -- "$work" "$p/cmdline" "$p/environ" 2>/dev/null; then left=$((left + 1)); fi
done

python3 - "$work/run/report.json" "$PROFILES" <<'PY'
import json, sys, collections
report = json.load(open(sys.argv[1]))
t = report["totals"]
attempts = collections.Counter()
for p in report["profiles"]:
    attempts[len(p.get("failedAttempts", [])) + 1 if p.get("started") else 0] += 1
print(f"profiles {t['profiles']} of {sys.argv[2]}, started {t['started']}, steps ok {t['ok']} of {t['steps']}")
print("started on attempt: " + ", ".join(f"{k}: {v}" for k, v in sorted(attempts.items()) if k) +
      (f"; never started: {attempts[0]}" if attempts[0] else ""))
PY
printf 'wall time %.1f s, exit status %s, runner peak RSS %s MB, browsers peak RSS %s MB, processes left %s\n' \
  "$(echo "$end - $start" | bc -l)" "$status" "$(( $(tail -n 1 "$work/run/rss") / 1024 ))" \
  "$(( $(sort -n "$work/browser-rss" | tail -n 1) / 1024 ))" "$left"
echo "HTML report: $(stat -c %s "$work/run/report.html") bytes; log lines: $(wc -l <"$work/run/log")"
rm -rf "$work"
