#!/usr/bin/env bash
# The static checks of a Clang build's translation units: clang-tidy's (.clang-tidy) and two queries of
# our own: a capturing lambda coroutine called as a temporary (its captures die with the lambda at the
# end of the statement, before the coroutine resumes), and a widget of a feature held apart (UI_APART in
# Tessary/features/CMakeLists.txt) that starts a load of one of our stores or models: by its type, so a
# picture or a web page loading what it shows is not taken for one; and a lambda that copies an object
# into its closure written inside a co_await's operand, or a value awaited inside a braced initializer,
# both of which GCC 12 destroys twice (name them first).
#
#   bash scripts/check-tidy.sh [--all] [BUILD_DIR]     BUILD_DIR defaults to build/test
#
# Without --all it checks the units that hold a file changed since the commit named in
# .clang-tidy-checked (and any uncommitted change); a whole tree takes the better part of an hour of
# processor time, so that commit is moved on after a run with --all passes.
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
if [ "${1:-}" = "--all" ]; then
  all=1
  shift
fi
build="${1:-build/test}"
database="$build/compile_commands.json"
tidy="$(command -v clang-tidy-16 || true)"
query="$(command -v clang-query-16 || true)"
if [ ! -f "$database" ] || [ -z "$tidy" ] || [ -z "$query" ]; then
  echo "check-tidy: needs $database of a Clang 16 build, clang-tidy-16 and clang-query-16" >&2
  exit 1
fi

changed=""
if [ "$all" -eq 0 ]; then
  base="$(cat .clang-tidy-checked 2>/dev/null || true)"
  if [ -n "$base" ] && git cat-file -e "$base^{commit}" 2>/dev/null; then
    changed="$( (git diff --name-only "$base" HEAD; git diff --name-only HEAD) | grep -E '\.(cpp|h)$' | sort -u || true)"
    if [ -z "$changed" ]; then
      echo "check-tidy: nothing changed since $base"
      exit 0
    fi
  else
    all=1
  fi
fi

# The units to check: every unit of ours (not Qt's generated code), or those holding a changed source,
# or the source of the same name as a changed header.
units="$(CHANGED="$changed" ALL="$all" ROOT="$PWD" python3 - "$database" <<'EOF'
import json, os, re, sys
root = os.environ["ROOT"]
entries = json.load(open(sys.argv[1]))
changed = {os.path.join(root, f) for f in os.environ["CHANGED"].split()}
stems = {os.path.splitext(f)[0] for f in changed}
seen = set()
for entry in entries:
    unit = entry["file"]
    if unit in seen or "_autogen/" in unit or not unit.endswith((".cpp", ".cxx")):
        continue
    seen.add(unit)
    if os.environ["ALL"] == "1":
        print(unit)
        continue
    sources = [unit]
    if unit.endswith(".cxx"):  # a batch of the unity build: the sources it includes
        sources = re.findall(r'#include "([^"]+\.cpp)"', open(unit).read())
    if any(s in changed or os.path.splitext(s)[0] in stems for s in sources):
        print(unit)
EOF
)"
if [ -z "$units" ]; then
  echo "check-tidy: no unit holds a changed source"
  exit 0
fi
count="$(echo "$units" | wc -l)"
echo "check-tidy: $count units"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
capture='cxxOperatorCallExpr(hasArgument(0, ignoringImplicit(lambdaExpr(hasAnyCapture(lambdaCapture()), hasDescendant(coawaitExpr()))))).bind("capture")'
# A lambda nested in the body of another that stands in the operand lives in that body: it is not one.
awaited='coawaitExpr(forEachDescendant(lambdaExpr(anyOf(has(cxxConstructExpr()), hasAnyCapture(lambdaCapture(capturesVar(varDecl(isInitCapture(), hasType(hasUnqualifiedDesugaredType(recordType()))))))), unless(hasAncestor(lambdaExpr(hasAncestor(coawaitExpr()))))).bind("awaited")))'
awaitinit='initListExpr(hasDescendant(coawaitExpr()), unless(hasDescendant(lambdaExpr(hasDescendant(coawaitExpr()))))).bind("awaitinit")'
apart="$(sed -nE 's/^tessary_add_feature\(([a-z]+) UI_APART.*/\1/p' Tessary/features/CMakeLists.txt | paste -sd '|')"
store='cxxRecordDecl(matchesName("^::tessary::"), isDerivedFrom("QObject"), unless(isDerivedFrom("QWidget")), unless(isDerivedFrom("QAbstractItemModel")))'
uiload="cxxMemberCallExpr(isExpansionInFileMatching(\"/Tessary/features/($apart)/(.*/)?ui/\"), callee(cxxMethodDecl(matchesName(\"::(re)?load([A-Z][A-Za-z]*)?\$\"), ofClass($store)))).bind(\"uiload\")"
export tidy query capture awaited awaitinit uiload build out
check_unit() {
  local unit="$1" name
  name="$(echo "$unit" | md5sum | cut -c1-12)"
  "$tidy" -p "$build" --quiet "$unit" >"$out/$name.tidy" 2>/dev/null || true
  "$query" -p "$build" -c "set output diag" -c "set bind-root false" -c "m $capture" -c "m $awaited" -c "m $awaitinit" -c "m $uiload" "$unit" \
    >"$out/$name.query" 2>/dev/null || true
}
export -f check_unit
echo "$units" | xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'check_unit "$1"' _ {}

# Only what is said of our own files counts; each finding once, however many units include it.
found="$(cat "$out"/*.tidy 2>/dev/null | grep -E '^/.*: (error|warning): ' | grep -v "/usr/" | sort -u || true)"
captures="$(cat "$out"/*.query 2>/dev/null | grep -E '^/.*: note: "capture" binds here' | grep -v "/usr/" | sort -u \
  | sed 's/: note: "capture" binds here/: error: a capturing lambda coroutine called as a temporary: its captures end before it resumes; pass them as parameters/' || true)"
awaits="$(cat "$out"/*.query 2>/dev/null | grep -E '^/.*: note: "awaited" binds here' | grep -v "/usr/" | sort -u \
  | sed 's/: note: "awaited" binds here/: error: a lambda that copies into its closure inside a co_await operand: GCC destroys it twice; name it before the await/' || true)"
inits="$(cat "$out"/*.query 2>/dev/null | grep -E '^/.*: note: "awaitinit" binds here' | grep -v "/usr/" | sort -u \
  | sed 's/: note: "awaitinit" binds here/: error: a value awaited inside a braced initializer: GCC destroys it twice; name it before the initializer/' || true)"
loads="$(cat "$out"/*.query 2>/dev/null | grep -E '^/.*: note: "uiload" binds here' | grep -v "/usr/" | sort -u \
  | sed 's/: note: "uiload" binds here/: error: a widget starts a load of a store; its screen outside ui\/ does that/' || true)"
if [ -n "$found$captures$awaits$inits$loads" ]; then
  printf '%s\n' "$found" "$captures" "$awaits" "$inits" "$loads" | grep -v '^$'
  echo "check-tidy: the findings above need a change"
  exit 1
fi
if [ "$all" -eq 1 ]; then
  git rev-parse HEAD >.clang-tidy-checked
  echo "check-tidy: every unit passes; .clang-tidy-checked names $(cat .clang-tidy-checked)"
else
  echo "check-tidy: $count units pass"
fi
