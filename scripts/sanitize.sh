#!/usr/bin/env bash
# Builds the libraries and tests without Qt under a sanitizer and runs the tests meant for it.
#   scripts/sanitize.sh address   # AddressSanitizer + UndefinedBehaviorSanitizer, label core
#   scripts/sanitize.sh thread    # ThreadSanitizer, label threaded
# Any sanitizer report makes the run fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:?address or thread}"
case "$kind" in
    address) label=core ;;
    thread) label=threaded ;;
    *) echo "sanitize.sh: address or thread" >&2; exit 2 ;;
esac
build="$root/build-$kind"
"$root/scripts/build.sh" "$build" -DTAPEWISE_SANITIZE="$kind" -DTAPEWISE_WITH_QT=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=66"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -L "$label"
