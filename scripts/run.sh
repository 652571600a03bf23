#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in backend and runs Tessary against it
# (under Xvfb when there is no display). Extra arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"  # cache hits across clones in other folders
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null
cmake --build build/app --parallel "${JOBS:-$(nproc)}"

port="${TESSARY_STANDIN_PORT:-8000}"
# The stand-in keeps its accounts, sessions and conversations here, so the next run is still signed in.
standin_data="${XDG_DATA_HOME:-$HOME/.local/share}/tessary-standin"
mkdir -p -m 700 "$standin_data"
build/app/StandInBackend/tessary-standin --port "$port" --database "$standin_data/standin.sqlite" &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
export TESSARY_LOCAL_API_BASE_URL="http://127.0.0.1:$port"
# Analytics goes to the stand-in's ingestion service, never to an outside host.
export TESSARY_ANALYTICS_URL="http://127.0.0.1:$port/ingest"
export TESSARY_ANALYTICS_PROJECT_KEY="${TESSARY_ANALYTICS_PROJECT_KEY:-phc_local_standin}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/app/Tessary/Tessary "$@"
else
  xvfb-run -a -s "-screen 0 1280x900x24" build/app/Tessary/Tessary "$@"
fi
