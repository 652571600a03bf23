#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in backend and runs Tessary against it
# (under Xvfb when there is no display). Extra arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

bash scripts/build-app.sh

# The desktop entry (the "tessaryhq://" link handler and the "Talk to Quibb" action) is installed for the user
# only where a desktop can use it and nothing is overridden: on a real display, never over an entry this
# script did not write, and without changing which application the user chose for any link or file type.
install_desktop_entry() {
  local entry="$1" program="$2"
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return 0
  local executable="$PWD/build/app/Tessary/$program"
  case "$executable" in *[\"\`\$\\\&\|]*) return 0 ;; esac  # characters the entry or sed would misread
  local dir="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  local target="$dir/$entry"
  local marker="X-Tessary-Installed-By=scripts/run.sh"
  if [ -e "$target" ] && ! grep -qx "$marker" "$target"; then
    echo "Leaving $target as it is: this script did not write it." >&2
    return 0
  fi
  mkdir -p "$dir"
  sed -e "s|^Exec=$program|Exec=\"$executable\"|" -e "s|^TryExec=$program\$|TryExec=$executable|" \
      -e "/^\[Desktop Entry\]\$/a $marker" "packaging/$entry" >"$target.tmp"
  mv "$target.tmp" "$target"
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$dir" || true
  fi
}
install_desktop_entry com.tessaryhq.Tessary.desktop Tessary
# "Share to Quibb" among the programs that open pictures, PDFs, text and links.
install_desktop_entry com.tessaryhq.Tessary.Share.desktop tessary-share

port="${TESSARY_STANDIN_PORT:-8000}"
# The stand-in keeps its accounts, sessions and conversations here, so the next run is still signed in.
standin_data="${XDG_DATA_HOME:-$HOME/.local/share}/tessary-standin"
mkdir -p -m 700 "$standin_data"
build/app/StandInBackend/tessary-standin --port "$port" --database "$standin_data/standin.sqlite" &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
export TESSARY_LOCAL_API_BASE_URL="http://127.0.0.1:$port"
export TESSARY_FAQ_URL="${TESSARY_FAQ_URL:-http://127.0.0.1:$port/faq/}"
# Analytics goes to the stand-in's ingestion service, never to an outside host.
export TESSARY_ANALYTICS_URL="http://127.0.0.1:$port/ingest"
export TESSARY_ANALYTICS_PROJECT_KEY="${TESSARY_ANALYTICS_PROJECT_KEY:-phc_local_standin}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/app/Tessary/Tessary "$@"
else
  xvfb-run -a -s "-screen 0 1280x900x24" build/app/Tessary/Tessary "$@"
fi
