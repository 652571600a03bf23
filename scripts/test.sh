#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The style check first: it takes seconds, and a red run should say so before a long build.
bash scripts/check-format.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"  # cache hits across clones in other folders
export CCACHE_NOHASHDIR=1  # the working folder stays out of the hash, or other clones never hit
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:strict_string_checks=1}"
# Clang's runtime finds no symbolizer of its own version by itself; without one, stacks are bare addresses.
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)}"
export UBSAN_SYMBOLIZER_PATH="${UBSAN_SYMBOLIZER_PATH:-$ASAN_SYMBOLIZER_PATH}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# With leak detection on (ASAN_OPTIONS=detect_leaks=1), system libraries' one-time allocations listed in
# tests/lsan.supp are not reported; stacks are then unwound in full, since those libraries keep no frame
# pointers and the suppressions must see who allocated.
lsan="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
case "$ASAN_OPTIONS" in *detect_leaks=1*) lsan="$lsan:fast_unwind_on_malloc=0" ;; esac
export LSAN_OPTIONS="${LSAN_OPTIONS:-$lsan}"
jobs="${JOBS:-$(nproc)}"
# The end-to-end roads mostly wait on their windows: they run in slots of their own beside the processor
# slots, so that a two-core machine tests two suites and three roads at once (more starve the windows).
road_jobs="${ROAD_JOBS:-$((jobs + 1 < 8 ? jobs + 1 : 8))}"

# Clang builds this tree in about half the time GCC takes, and its sanitizers see more (a stack slot used
# after its scope ends). TESSARY_TEST_CXX picks another compiler (g++ for a GCC build of the same tests).
cxx="${TESSARY_TEST_CXX:-clang++-16}"
cc="${cxx/clang++/clang}"
cc="${cc/g++/gcc}"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON -DTESSARY_BUILD_BENCH=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build build/test --parallel "$jobs"
# The static checks (use after move, dangling views, coroutine captures) over the units changed since
# the last whole run named in .clang-tidy-checked; they read a Clang build's compile commands.
if [[ "$cxx" == clang* ]]; then
  JOBS="$jobs" bash scripts/check-tidy.sh build/test
fi

# Whatever this run starts carries its mark, and ends with it: the keyring below puts itself in the
# background and would outlive its session bus, and a test's own sweeper may not have finished.
run_mark="$$-$RANDOM$RANDOM"
export TESSARY_TEST_RUN="$run_mark"
end_what_this_run_started() {
  local entry="TESSARY_TEST_RUN=$run_mark" signal pid left
  for signal in TERM TERM TERM TERM TERM TERM TERM TERM TERM TERM KILL; do
    left=()
    for pid in /proc/[0-9]*; do
      pid="${pid#/proc/}"
      [[ "$pid" == "$$" ]] && continue
      if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "$entry"; then left+=("$pid"); fi
    done
    ((${#left[@]})) || return 0
    kill "-$signal" "${left[@]}" 2>/dev/null || true
    sleep 0.5
  done
}

# Tests that need a desktop session bus or keyring start them here: every test runs inside a
# private D-Bus session with an unlocked, throwaway gnome-keyring (Secret Service).
keyring_home="$(mktemp -d)"
trap 'end_what_this_run_started; rm -rf "$keyring_home"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir -p "$keyring_home/data" "$keyring_home/runtime"
chmod 700 "$keyring_home/runtime"
cat > "$keyring_home/resources.json" <<JSON
{"version": {"major": 1, "minor": 0},
 "local": [{"cpu": [{"id": "0", "slots": $jobs}], "display": [{"id": "0", "slots": $road_jobs}]}]}
JSON
export KEYRING_HOME="$keyring_home" CTEST_JOBS="$((jobs + road_jobs))"
dbus-run-session -- bash -c '
  set -euo pipefail
  export XDG_DATA_HOME="$KEYRING_HOME/data" XDG_RUNTIME_DIR="$KEYRING_HOME/runtime"
  eval "$(echo -n pw | gnome-keyring-daemon --unlock --components=secrets --daemonize)"
  export TESSARY_SECRET_SERVICE_TEST=1
  ctest --test-dir build/test --output-on-failure --parallel "$CTEST_JOBS" \
    --resource-spec-file "$KEYRING_HOME/resources.json" "$@"
' ctest-in-keyring-session "$@" </dev/null
