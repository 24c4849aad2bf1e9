#!/usr/bin/env bash
# The long run of every fuzz target: sets up and builds like run-tests.sh, then runs the form
# engine's libFuzzer targets for FUZZ_RUNS executions each (1,000,000) and WineFuzz's targets
# for FUZZ_INPUTS inputs each (100,000), all side by side, and prints what each did.
# Inputs libFuzzer finds go to build/fuzz/<target>/; a crash, hang or sanitizer report is kept
# as build/fuzz/<target>-crash-* (or WineFuzz's bin/fuzz-<target>-*.bin) and fails the run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
. "$here/scripts/wine-env.sh"
unset DISPLAY
runs=${FUZZ_RUNS:-1000000}
inputs=${FUZZ_INPUTS:-100000}
logs=$build/fuzz/logs
mkdir -p "$logs"
export QUILL_SOURCE_DIR=$here

pids=()
for target in FormDefinition FormTemplate FormDataFile Formula Decimal FormatChecks; do
  mkdir -p "$build/fuzz/$target"
  "$build/fuzz-native/Fuzz$target" -runs="$runs" -timeout=1 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$target-" "$build/fuzz/$target" "$here/tests/fuzz/corpus/$target" \
    > "$logs/$target.log" 2>&1 &
  pids+=($!)
done
for target in RequirementParams StoreActivity StoreState StoreHistory SkinXml Markup; do
  (cd "$build/bin" && wine OwnDesktop.exe "quill-fuzz-$target" WineFuzz.exe "$target" --inputs "$inputs") \
    > "$logs/WineFuzz$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in FormDefinition FormTemplate FormDataFile Formula Decimal FormatChecks; do
  executed=$(grep -o 'number_of_executed_units: [0-9]*' "$logs/$target.log" | grep -o '[0-9]*$' || echo "none")
  reports=$(grep -c 'ERROR: \|does not hold\|ALARM' "$logs/$target.log" || true)
  printf '%-18s native  %10s executions  %s reports\n' "$target" "$executed" "$reports"
done
for target in RequirementParams StoreActivity StoreState StoreHistory SkinXml Markup; do
  printf '%-18s Wine    %s\n' "$target" "$(grep 'WineFuzz' "$logs/WineFuzz$target.log" | tail -1)"
done
wineserver -k 2>/dev/null || true
[ $status -eq 0 ] && echo "fuzz: all targets clean" || echo "fuzz: a target failed, see $logs"
exit $status
