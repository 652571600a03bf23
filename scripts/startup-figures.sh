#!/usr/bin/env bash
# Start-up and rest figures of Tessary beside a bare Qt Widgets program, measured as a user meets them:
# exec to the first mapped window on a virtual display, processor time until then, memory, threads and
# libraries 5 s after the map, and wake-ups over the next 5 s. Release build in build/release.
#   scripts/startup-figures.sh [rounds]           rounds of bare program, Nheko (where installed), Tessary
#                                                 signed out, the dictation helper and Tessary signed in
#                                                 (chat), interleaved; Tessary signed out once more
#                                                 beside a running bare program
# Each run gets a fresh home (data, config, runtime folders) and a private D-Bus session with a throwaway
# keyring; SIGNED_IN_SETTLE (12 s by default) waits out the caret's blink timeout (10 s after the last input)
# before the rest of the chat and of a second signed-out run.
# APP_DIR measures the Tessary and quibb-dictation of another folder (an earlier build) with this probe.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}"
build="${BUILD:-build/release}"

bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-3}" --target Tessary quibb-dictation tessary-standin \
  tessary-startup-probe tessary-bare-window >/dev/null

export BUILD_DIR="$PWD/$build" APP_DIR="$(realpath "${APP_DIR:-$build/Tessary}")" ROUNDS="$rounds" SIGNED_IN_SETTLE="${SIGNED_IN_SETTLE:-12}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WORK="$work"

dbus-run-session -- bash -c '
  set -euo pipefail
  probe="$BUILD_DIR/bench/tessary-startup-probe"
  . scripts/standin-session.sh
  standin_on_display
  export TESSARY_FAQ_URL="$STANDIN_API/faq/"
  fresh_home keyring
  eval "$(echo -n pw | gnome-keyring-daemon --unlock --components=secrets --daemonize)" >/dev/null

  # One account, signed in through the stand-in; its session goes into the keyring as the application keeps it.
  standin_sign_in "$STANDIN_API" +15550143

  signed_out() {
    for key in authToken authUserID; do secret-tool clear user "$key" server com.tessary.app 2>/dev/null || true; done
  }

  for round in $(seq "$ROUNDS"); do
    fresh_home "bare-$round"
    "$probe" --label bare -- "$BUILD_DIR/bench/tessary-bare-window"
    # Another native Qt chat client, where one is installed, as a second point of comparison.
    if command -v nheko >/dev/null; then
      fresh_home "nheko-$round"
      "$probe" --label nheko -- nheko
    fi
    fresh_home "out-$round"
    signed_out
    "$probe" --label tessary-signed-out -- "$APP_DIR/Tessary"
    fresh_home "out-rest-$round"
    "$probe" --label tessary-signed-out-caret-rested --settle "$SIGNED_IN_SETTLE" -- "$APP_DIR/Tessary"
    # The same beside another Qt Widgets program, as on a desktop that runs one: the two share the pages of Qt
    # and of the libraries under it, which PSS divides between them.
    fresh_home "out-beside-$round"
    "$BUILD_DIR/bench/tessary-bare-window" >/dev/null 2>&1 &
    beside=$!
    sleep 2
    "$probe" --label tessary-signed-out-beside-bare --settle "$SIGNED_IN_SETTLE" -- "$APP_DIR/Tessary"
    kill "$beside" 2>/dev/null || true
    wait "$beside" 2>/dev/null || true
    fresh_home "helper-$round"
    # The helper maps no window until it is asked for one: measured at rest from its start.
    "$APP_DIR/quibb-dictation" >/dev/null 2>&1 &
    helper=$!
    sleep 5
    "$probe" --label quibb-dictation --attach "$helper"
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
    fresh_home "in-$round"
    store_session
    "$probe" --label tessary-chat --settle "$SIGNED_IN_SETTLE" -- "$APP_DIR/Tessary"
  done
'
