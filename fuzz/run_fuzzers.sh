#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each one for a
# bounded time: first on its saved regression inputs, then from its seed
# corpus.  The corpus is copied to a scratch directory, so the repository
# stays as it is; what a run finds is kept in build-fuzz/findings/.
#
#   fuzz/run_fuzzers.sh [seconds per target]      (default 30)
#   fuzz/run_fuzzers.sh 60 fuzz_run fuzz_screen    (only those targets)
#
# Exits non-zero when a target crashes, hangs, breaks one of its checks or
# a sanitizer reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_caller_line fuzz_marker_search fuzz_item_reader
           fuzz_text_value fuzz_screen fuzz_run fuzz_check fuzz_settings_file)
fi
# Each step of the screen target draws the whole screen; long inputs only
# slow it down.
declare -A max_len=([fuzz_screen]=1024)
declare -A dictionary=(
  [fuzz_caller_line]=caller_log.dict
  [fuzz_marker_search]=caller_log.dict
  [fuzz_item_reader]=items.dict
  [fuzz_text_value]=items.dict
  [fuzz_run]=run.dict
  [fuzz_check]=run.dict
  [fuzz_settings_file]=settings.dict
)

if ! command -v clang++ >/dev/null; then
  echo "run_fuzzers.sh: clang++ is missing (apt-get install clang libclang-rt-dev)" >&2
  exit 2
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLV_FUZZ=ON -DTOLV_BUILD_TESTS=OFF \
  -DTOLV_WERROR=ON \
  >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=$build/findings
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           "-artifact_prefix=$findings/$target-")
  if [ -n "${max_len[$target]:-}" ]; then
    options+=("-max_len=${max_len[$target]}")
  fi
  if [ -n "${dictionary[$target]:-}" ]; then
    options+=("-dict=fuzz/dictionaries/${dictionary[$target]}")
  fi

  regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $target: ${#regressions[@]} regression input(s)"
    if ! "$binary" "${options[@]}" "${regressions[@]}"; then
      failed+=("$target (regression)")
      continue
    fi
  fi

  echo "== $target: $seconds s from the seed corpus"
  cp -r "fuzz/corpus/$target" "$scratch/$target"
  if ! "$binary" "${options[@]}" -max_total_time="$seconds" \
      "$scratch/$target"; then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]}; the inputs are in $findings/" >&2
  exit 1
fi
echo "No findings in: ${targets[*]}"
