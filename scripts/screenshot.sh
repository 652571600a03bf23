#!/usr/bin/env bash
# Builds, runs Tessary against the stand-in backend on a virtual display and saves a screenshot.
#   scripts/screenshot.sh [out.png] [seconds-to-wait] [app arguments…]
# SCREEN=WxH sets the virtual screen's size (1280x900 unless set). STEPS, when set, is run by bash on the
# virtual display after the wait and before the screenshot: xdotool commands that open a screen, say
# STEPS='xdotool key ctrl+comma; sleep 1' (xdotool is then installed too).
# The application starts signed in: the session is made through the stand-in's sign-in and stored in
# a throwaway keyring, as the application itself would store it. Once the chat shows, one message is
# sent through the stand-in so the screenshot has a streamed reply in it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshot.png}")"
wait_s="${2:-3}"
shift $(( $# > 2 ? 2 : $# ))

bash scripts/install-deps.sh
if [ -n "${STEPS:-}" ] && ! command -v xdotool >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends xdotool >/dev/null
fi
bash scripts/build-app.sh >/dev/null

port="${TESSARY_STANDIN_PORT:-18000}"
build/app/StandInBackend/tessary-standin --port "$port" >/dev/null &
standin=$!
session_home="$(mktemp -d)"
trap 'kill $standin 2>/dev/null || true; rm -rf "$session_home"' EXIT
export TESSARY_LOCAL_API_BASE_URL="http://127.0.0.1:$port"
export TESSARY_FAQ_URL="${TESSARY_FAQ_URL:-http://127.0.0.1:$port/faq/}"
mkdir -p "$session_home/data" "$session_home/runtime" "$session_home/config/Tessary"
chmod 700 "$session_home/runtime"
export SESSION_HOME="$session_home" WAIT_S="$wait_s" OUT="$out" SCREEN="${SCREEN:-1280x900}" STEPS="${STEPS:-}"

# Everything the application reads of the desktop (keyring, settings) lives in the throwaway home.
dbus-run-session -- bash -c '
  set -euo pipefail
  export XDG_DATA_HOME="$SESSION_HOME/data" XDG_RUNTIME_DIR="$SESSION_HOME/runtime" XDG_CONFIG_HOME="$SESSION_HOME/config"
  eval "$(echo -n pw | gnome-keyring-daemon --unlock --components=secrets --daemonize)" >/dev/null
  api="$TESSARY_LOCAL_API_BASE_URL"
  # The stand-in answers once it listens.
  for _ in $(seq 50); do curl -s -o /dev/null "$api/auth/profile" && break; sleep 0.1; done
  . scripts/standin-session.sh
  standin_sign_in "$api" +15550142
  store_session
  token="$SESSION_TOKEN"

  xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash -c "
    \"\$@\" & app=\$!
    sleep 2
    curl -s -o /dev/null -X POST \"$api/api/v1/conversations/turns\" -H \"Authorization: Bearer $token\" \
      -H \"Content-Type: application/json\" \
      -d \"{\\\"client_turn_id\\\":\\\"\$(cat /proc/sys/kernel/random/uuid)\\\",\\\"text\\\":\\\"What can you do for me today?\\\"}\"
    sleep \"$WAIT_S\"
    [ -z \"\$STEPS\" ] || bash -c \"\$STEPS\"
    import -window root \"$OUT\"
    kill \$app; wait \$app 2>/dev/null || true
  " _ build/app/Tessary/Tessary "$@"
' _ "$@"
echo "$out"
