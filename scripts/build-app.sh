#!/usr/bin/env bash
# Builds what scripts/run.sh runs (the application, its helpers and plug-ins, the stand-in backend) in
# build/app (or TESSARY_APP_BUILD): RelWithDebInfo, no tests or benchmarks, the default compiler. Warnings
# stop the build only when asked (TESSARY_WARNINGS_AS_ERRORS=ON, as CI does); a user's build never stops on one.
# Further arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"  # cache hits across clones in other folders
export CCACHE_NOHASHDIR=1  # the working folder stays out of the hash, or other clones never hit
# Given every time, so that a folder CI configured once does not keep stopping a user's later build.
build="${TESSARY_APP_BUILD:-build/app}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${TESSARY_WARNINGS_AS_ERRORS:-OFF}" "$@" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
