#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's clang-format style.
# With --fix it formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "${JOBS:-$(nproc)}" -n 50 clang-format "${mode[@]}"
