#!/usr/bin/env bash
# Profiles at once, through profilehost and real headless Chromium, in one invocation:
#   the demo workload: PROFILES (default 12) profiles of the demo script, one by one, then 4 at once, then
#   8 at once;
#   the long workload: 8 profiles of the demo script with its 2 s wait made 8 s (an 11-second script),
#   one by one, then 4 at once, then 4 at once with --start-spacing 0 for comparison.
# Runs at once use the default start pacing unless SPACING_ARGS gives one (e.g. "--start-spacing 3000").
# Run from the repository root:
#   bench/parallel_runs.sh
# Environment: BUILD_DIR (default build, configured with the default preset), PROFILES, SPACING_ARGS.
# Last lines: for each workload the 4-at-once wall time against one by one, whether every step of every
# profile was ok in every run, and the runner's peak resident memory over the runs at once.
set -euo pipefail

BUILD_DIR=${BUILD_DIR:-build}
PROFILES=${PROFILES:-12}
SPACING_ARGS=${SPACING_ARGS:-}
if [ ! -f bench/parallel_runs.sh ]; then
  echo "run this from the repository root" >&2
  exit 2
fi
cmake --build "$BUILD_DIR" --target zelvanetool-run profilehost -j2 >/dev/null
bin="$BUILD_DIR/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-parallel-bench.XXXXXX")

ids=""
for i in $(seq "$PROFILES"); do ids="$ids${ids:+,}bench-$i"; done

. bench/profilehost.sh
trap stop_profilehost EXIT
start_profilehost "$bin" "$work" --profiles "$ids"
sed "s/127\.0\.0\.1:35000/127.0.0.1:$port/g" resources/examples/local-demo.json >"$work/demo.json"
sed 's/{"content":"2000","type":3}/{"content":"8000","type":3}/' "$work/demo.json" >"$work/long.json"

# One run: wall seconds, then the runner's peak RSS in kB (GNU time), then whether every step was ok.
# run NAME PARALLEL [SCRIPT [IDS [EXTRA ARGS...]]]
run() {
  local name=$1 parallel=$2 script=${3:-$work/demo.json} list=${4:-$ids}
  shift $(( $# < 4 ? $# : 4 ))
  local extra=("$@")
  [ "$parallel" -gt 1 ] && [ ${#extra[@]} -eq 0 ] && [ -n "$SPACING_ARGS" ] && read -ra extra <<<"$SPACING_ARGS"
  local count
  count=$(echo "$list" | tr ',' '\n' | wc -l)
  mkdir -p "$work/$name"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/$name/rss" "$bin/zelvanetool-run" run --script "$script" \
    --profiles "${list//,/;}" --port "$port" --program-dir "$work/$name" --parallel "$parallel" \
    --report "$work/$name/report.json" "${extra[@]}" >"$work/$name/log" 2>&1 || true
  end=$(date +%s.%N)
  local ok
  ok=$(python3 - "$work/$name/report.json" "$count" <<'PY'
import json, sys
try:
    t = json.load(open(sys.argv[1]))["totals"]
    good = t["profiles"] == int(sys.argv[2]) and t["started"] == t["profiles"] and t["steps"] > 0 and t["ok"] == t["steps"]
except Exception:
    good = False
print("yes" if good else "no")
PY
)
  # GNU time puts "Command exited with non-zero status N" before the figure when the runner fails.
  echo "$(echo "$end - $start" | bc -l) $(tail -n 1 "$work/$name/rss") $ok"
}

read -r serial_s serial_rss serial_ok < <(run one-by-one 1)
echo "one by one: ${serial_s}s, every step ok: $serial_ok"
read -r four_s four_rss four_ok < <(run four 4)
echo "4 at once: ${four_s}s, every step ok: $four_ok, runner peak RSS ${four_rss} kB"
read -r eight_s eight_rss eight_ok < <(run eight 8)
echo "8 at once: ${eight_s}s, every step ok: $eight_ok, runner peak RSS ${eight_rss} kB"

long_ids=$(echo "$ids" | cut -d, -f1-8)
read -r long1_s _ long1_ok < <(run long-one-by-one 1 "$work/long.json" "$long_ids")
echo "long script, one by one: ${long1_s}s, every step ok: $long1_ok"
read -r long4_s long4_rss long4_ok < <(run long-four 4 "$work/long.json" "$long_ids")
echo "long script, 4 at once: ${long4_s}s, every step ok: $long4_ok, runner peak RSS ${long4_rss} kB"
read -r long0_s _ long0_ok < <(run long-four-together 4 "$work/long.json" "$long_ids" --start-spacing 0)
echo "long script, 4 at once started together: ${long0_s}s, every step ok: $long0_ok"
stop_profilehost

# Nothing the runs started may be left: every driver and browser names the bench folder in its command
# line or environment.
left=0
for p in /proc/[0-9]*; do
  if grep -qs -- "$work" "$p/cmdline" "$p/environ" 2>/dev/null; then left=$((left + 1)); fi
done
echo "processes left: $left"
echo "8 at once against 4 at once: $(printf '%.2f' "$(echo "$eight_s / $four_s" | bc -l)")x the wall time"

all_ok=no
[ "$serial_ok/$four_ok/$eight_ok" = yes/yes/yes ] && [ "$left" = 0 ] && all_ok=yes
peak=$(( (four_rss > eight_rss ? four_rss : eight_rss) / 1024 ))
printf 'parallel runs: %s profiles, 4 at once: %.2fx the one-by-one wall time, every step ok: %s, runner peak RSS %s MB\n' \
  "$PROFILES" "$(echo "$four_s / $serial_s" | bc -l)" "$all_ok" "$peak"
long_ok=no
[ "$long1_ok/$long4_ok/$long0_ok" = yes/yes/yes ] && [ "$left" = 0 ] && long_ok=yes
printf 'long script: 8 profiles, 4 at once: %.2fx the one-by-one wall time (%.2fx started together), every step ok: %s, runner peak RSS %s MB\n' \
  "$(echo "$long4_s / $long1_s" | bc -l)" "$(echo "$long0_s / $long1_s" | bc -l)" "$long_ok" "$((long4_rss / 1024))"
rm -rf "$work"
