#!/usr/bin/env bash
# What failure evidence costs, measured on real runs through profilehost and headless Chromium:
#  1. a passing script (open the demo search, wait, find the field, type) with --screenshot-on-failure and
#     without, ROUNDS runs each, alternating: the medians' difference as a share of the run (goal: within 2 %);
#  2. a script with one failure (the demo console page, an element it does not have) with the option and
#     without: the medians' difference is what gathering that failure's evidence took (the picture, the
#     saved page, the console lines; goal: under 2 s).
# Run from the repository root:
#   bench/evidence_cost.sh
# Environment: BUILD_DIR (default build), ROUNDS (default 5).
set -euo pipefail

BUILD_DIR=${BUILD_DIR:-build}
ROUNDS=${ROUNDS:-5}
if [ ! -f bench/evidence_cost.sh ]; then
  echo "run this from the repository root" >&2
  exit 2
fi
cmake --build "$BUILD_DIR" --target zelvanetool-run profilehost -j2 >/dev/null
bin="$BUILD_DIR/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-evidence-cost.XXXXXX")
. bench/profilehost.sh
trap 'stop_profilehost; rm -rf "$work"' EXIT
start_profilehost "$bin" "$work"
site="127.0.0.1:$port"

printf '[{"content":"%s/demo/search","type":0},{"content":"1500","type":3},{"content":"sb_form_q","type":4},{"content":"abc","type":6}]' \
  "$site" >"$work/passing.json"
printf '[{"content":"%s/demo/console","type":0},{"content":"1500","type":3},{"content":"pay_button","type":4}]' \
  "$site" >"$work/failing.json"

# One run's wall time in ms; its program folder is fresh, so nothing of an earlier run is in the way.
run_ms() {
  local script=$1 option=$2 dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  local begin end
  begin=$(date +%s%N)
  "$bin/zelvanetool-run" run --script "$work/$script" --profiles "cost-1" --port "$port" --program-dir "$dir" \
    $option >"$dir/log" 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - begin) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure() {
  local script=$1 off=() on=()
  for _ in $(seq "$ROUNDS"); do
    off+=("$(run_ms "$script" "")")
    on+=("$(run_ms "$script" --screenshot-on-failure)")
  done
  off_median=$(printf '%s\n' "${off[@]}" | median)
  on_median=$(printf '%s\n' "${on[@]}" | median)
}

measure passing.json
share=$(awk -v a="$on_median" -v b="$off_median" 'BEGIN {printf "%.2f", (a - b) * 100 / b}')
echo "passing run, median of $ROUNDS: ${off_median} ms without the option, ${on_median} ms with it ($share %; goal within 2 %)"
measure failing.json
echo "one failure, median of $ROUNDS: ${off_median} ms without the option, ${on_median} ms with it:" \
  "evidence gathered in $((on_median - off_median)) ms (goal under 2000 ms)"
