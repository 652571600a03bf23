#!/usr/bin/env bash
# Writes Tessary/app/startup-order.txt: the application's functions that run from exec to its first
# window, signed out and signed in (the chat), which the optimised link puts together so that start-up
# maps a few hundred kilobytes of code instead of most of it. Run it after start-up changed much; a
# stale list only costs pages. Release build in build/release; the runs go under callgrind.
#   scripts/startup-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"

bash scripts/install-deps.sh
command -v valgrind >/dev/null || apt-get install -y --no-install-recommends valgrind
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-3}" --target Tessary tessary-standin >/dev/null

export BUILD_DIR="$PWD/$build" WORK="$(mktemp -d)" WAIT="${WAIT:-40}"
trap 'rm -rf "$WORK"' EXIT

dbus-run-session -- bash -c '
  set -euo pipefail
  . scripts/standin-session.sh
  standin_on_display
  # Under callgrind the window takes some seconds to come; WAIT covers it, then the program is stopped.
  profile() {
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$WORK/$1.out" "$BUILD_DIR/Tessary/Tessary" \
      >/dev/null 2>&1 &
    local app=$!
    sleep "$WAIT"
    kill -INT "$app"
    wait "$app" 2>/dev/null || true
  }
  fresh_home keyring
  eval "$(echo -n pw | gnome-keyring-daemon --unlock --components=secrets --daemonize)" >/dev/null
  fresh_home out
  profile signed-out
  standin_sign_in "$STANDIN_API" +15550143
  fresh_home in
  store_session
  profile signed-in
'

# The functions of the executable that ran, by name: those of the signed-out start first (every start
# runs them), then those only the chat's start adds, each group sorted so that the list diffs well.
python3 - "$WORK" Tessary/app/startup-order.txt <<'PY'
import re, sys, pathlib
work, out = pathlib.Path(sys.argv[1]), sys.argv[2]

def executed(profile):
    names, objects, functions, current = set(), {}, {}, None
    for line in profile.open(errors="replace"):
        m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if m:
            kind, key, name = m.groups()
            if name:
                objects[key] = name
            if kind == "ob":
                current = objects.get(key)
            continue
        m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if m:
            kind, key, name = m.groups()
            if name:
                functions[key] = name
            if kind == "fn" and current and current.endswith("/Tessary/Tessary"):
                names.add(functions[key])
    # Addresses and the start-up stub have no section of their own to place.
    return {n for n in names if not n.startswith(("0x", "(below"))}

signed_out = executed(work / "signed-out.out")
signed_in = executed(work / "signed-in.out") - signed_out
names = sorted(signed_out) + sorted(signed_in)
pathlib.Path(out).write_text("".join(n + "\n" for n in names))
print(f"{len(signed_out)} + {len(signed_in)} functions in {out}")
PY
