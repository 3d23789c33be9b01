#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs
# each on its corpus for a bounded time.
#
#   fuzz.sh [SECONDS] [TARGET...]   SECONDS per target (default 60); every target when none is named
#
# Inputs the fuzzer finds go to build-fuzz/corpus/TARGET (the checked-in seeds under fuzz/corpus/
# are only read). A crash, sanitizer report, leak, timeout, memory blow-up or broken property stops
# that target, keeps its input as build-fuzz/artifacts/TARGET/crash-* (or leak-, timeout-, oom-) and
# fails the run; `build-fuzz/fuzz/TARGET FILE` replays one input.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
seconds="${1:-60}"
shift || true
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKELMO_FUZZ=ON -DKELMO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets <"$build/fuzz/fuzzers.txt"; fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$target" \
    >"$build/fuzz/$target.log" 2>&1; then
    tail -n 60 "$build/fuzz/$target.log"
    failed+=("$target")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz/$target.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (inputs under $build/artifacts/)" >&2
  exit 1
fi
