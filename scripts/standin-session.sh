# Sourced by the scripts that start the application signed in (screenshot.sh, startup-figures.sh).
#   standin_sign_in API PHONE   signs PHONE in at the stand-in at API; sets SESSION_TOKEN and SESSION_USER
#   store_session               keeps that session in the keyring as the application stores it (service
#                               com.tessary.app) and marks onboarding done in $XDG_CONFIG_HOME/Tessary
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
