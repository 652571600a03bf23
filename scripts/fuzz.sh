#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a while.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]    5 seconds each and every target by default
# Each target reads its seeds from fuzz/seeds/<target>/, and its dictionary from fuzz/dictionaries/<target>.dict
# where it has one, and keeps what it finds in build/fuzz/corpus/<target>/, so longer runs build on earlier
# ones; crashes are saved as build/fuzz/artifacts/<target>-crash-… and end the script with an error.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-5}"
[ $# -gt 0 ] && shift
bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1  # the working folder stays out of the hash, or other clones never hit
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Light optimisation and line tables only: quick to build, fast enough to fuzz, readable stacks.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTESSARY_BUILD_FUZZ=ON -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null
mkdir -p build/fuzz
if ! cmake --build build/fuzz --parallel "${JOBS:-$(nproc)}" >build/fuzz/build.log 2>&1; then
  grep -E -A12 '^FAILED|error:' build/fuzz/build.log | head -80
  echo "fuzz: the targets did not build (build/fuzz/build.log)"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/targets/*Fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

mkdir -p build/fuzz/artifacts
# One target a processor at once; each writes its verdict to a file, read in the targets' order.
run_target() {
  local target="$1" corpus="build/fuzz/corpus/$1" log="build/fuzz/$1.log"
  mkdir -p "$corpus" "fuzz/seeds/$target"
  # A target's dictionary, where it has one, gives the mutations the pieces its input is made of.
  local dictionary=()
  [ -f "fuzz/dictionaries/$target.dict" ] && dictionary=("-dict=fuzz/dictionaries/$target.dict")
  if "build/fuzz/fuzz/$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="build/fuzz/artifacts/$target-" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    echo "$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 | awk '{print $2 " runs in " $5 " s"}')" \
      >"build/fuzz/$target.verdict"
  else
    { echo "$target: FAILED (build/fuzz/artifacts/$target-*, log $log)"; tail -40 "$log"; } >"build/fuzz/$target.verdict"
  fi
}
parallel="${JOBS:-$(nproc)}"
for target in "${targets[@]}"; do
  rm -f "build/fuzz/$target.verdict"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_target "$target" &
done
wait
passed=0
failed=0
for target in "${targets[@]}"; do
  cat "build/fuzz/$target.verdict"
  if grep -q "^$target: FAILED" "build/fuzz/$target.verdict"; then
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
