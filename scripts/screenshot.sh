#!/usr/bin/env bash
# Builds, runs Tessary against the stand-in backend on a virtual display and saves a screenshot.
#   scripts/screenshot.sh [out.png] [seconds-to-wait] [app arguments…]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshot.png}")"
wait_s="${2:-3}"
shift $(( $# > 2 ? 2 : $# ))

bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"  # cache hits across clones in other folders
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null
cmake --build build/app --parallel "${JOBS:-$(nproc)}" >/dev/null

port="${TESSARY_STANDIN_PORT:-18000}"
build/app/StandInBackend/tessary-standin --port "$port" >/dev/null &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
export TESSARY_LOCAL_API_BASE_URL="http://127.0.0.1:$port"

xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$1" "${@:4}" & app=$!
  sleep "$2"
  import -window root "$3"
  kill $app; wait $app 2>/dev/null || true
' _ build/app/Tessary/Tessary "$wait_s" "$out" "$@"
echo "$out"
