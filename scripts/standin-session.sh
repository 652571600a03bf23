# Sourced by the scripts that start the application signed in (screenshot.sh, startup-figures.sh).
#   standin_sign_in API PHONE   signs PHONE in at the stand-in at API; sets SESSION_TOKEN and SESSION_USER
#   store_session               keeps that session in the keyring as the application stores it (service
#                               com.tessary.app) and marks onboarding done in $XDG_CONFIG_HOME/Tessary
#   standin_on_display          starts a virtual display of its own and $BUILD_DIR's stand-in (its log in $WORK),
#                               both stopped on exit; sets DISPLAY, STANDIN_API and TESSARY_LOCAL_API_BASE_URL
#   fresh_home NAME             a fresh home for one run under $WORK (data, config and runtime folders)
standin_sign_in() {
  local api="$1" phone="$2" code answer
  code=$(curl -s -X POST "$api/auth/send-code" -H "Content-Type: application/json" -d "{\"phone\":\"$phone\"}" \
    | sed -n "s/.*\"dev_code\":\"\([0-9]*\)\".*/\1/p")
  answer=$(curl -s -X POST "$api/auth/verify" -H "Content-Type: application/json" \
    -d "{\"phone\":\"$phone\",\"code\":\"$code\"}")
  SESSION_TOKEN=$(echo "$answer" | sed -n "s/.*\"token\":\"\([^\"]*\)\".*/\1/p")
  SESSION_USER=$(echo "$answer" | sed -n "s/.*\"user_id\":\"\([^\"]*\)\".*/\1/p")
  [ -n "$SESSION_TOKEN" ] || { echo "sign-in through the stand-in failed" >&2; return 1; }
}

store_session() {
  local item
  for item in "authToken:$SESSION_TOKEN" "authUserID:$SESSION_USER"; do
    printf %s "${item#*:}" | secret-tool store --label="Tessary ${item%%:*}" \
      xdg:schema org.qt.keychain user "${item%%:*}" server com.tessary.app type plaintext
  done
  mkdir -p "$XDG_CONFIG_HOME/Tessary"
  printf "[General]\nhasCompletedOnboarding=true\n" >"$XDG_CONFIG_HOME/Tessary/Tessary.conf"
}

standin_on_display() {
  # The server picks its display number.
  exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  local xvfb number
  read -r _ xvfb <&3
  read -r number <&3
  export DISPLAY=":$number"
  "$BUILD_DIR/StandInBackend/tessary-standin" --port 0 >"$WORK/standin.log" 2>&1 &
  trap "kill $! $xvfb 2>/dev/null || true" EXIT
  for _ in $(seq 100); do grep -q "listening on" "$WORK/standin.log" && break; sleep 0.05; done
  STANDIN_API=$(sed -n "s/.*listening on \(http[^ ]*\).*/\1/p" "$WORK/standin.log" | head -1)
  STANDIN_API="${STANDIN_API%/}"
  export TESSARY_LOCAL_API_BASE_URL="$STANDIN_API"
}

fresh_home() {
  local home="$WORK/home-$1"
  rm -rf "$home"
  mkdir -p "$home/data" "$home/config/Tessary" "$home/runtime" "$home/cache"
  chmod 700 "$home/runtime"
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_CACHE_HOME="$home/cache"
}
