#!/usr/bin/env bash
# Configures and builds Tapewise into a build folder.
#   scripts/build.sh [BUILD_DIR] [extra cmake -D options...]
# TAPEWISE_WERROR=ON in the environment (as CI sets it) makes every warning in our code fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
if [ -n "${TAPEWISE_WERROR:-}" ]; then
    set -- "$@" -DTAPEWISE_WERROR="$TAPEWISE_WERROR"
fi
jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
fi
cmake --build "$build" --parallel "$jobs"
