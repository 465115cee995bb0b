#!/usr/bin/env bash
# Builds Tapewise and its tests with clang under a sanitizer and runs every test that can run
# soundly under it. Any sanitizer report makes the run fail. The build is Debug at -O1: the
# asserts stay in (NDEBUG is not defined) and the sanitizers still see optimised code.
#   scripts/sanitize.sh address   # AddressSanitizer + UndefinedBehaviorSanitizer +
#                                 # LeakSanitizer: every test, the Qt ones included
#   scripts/sanitize.sh thread    # ThreadSanitizer: every test without Qt
#
# address: built with Qt (the system's Qt 6, not instrumented) and run over all labels on the
# offscreen platform. The program-run tests start the tapewise binary of this build, so it runs
# instrumented as well: it inherits the options below, and a report in it ends it with status
# 66, which no test accepts. Leaks inside system libraries we cannot fix are suppressed in
# tests/sanitizers/lsan.supp (library by library, never a frame of our own).
#
# thread: built without Qt; every test of that build runs (labels core and threaded). The Qt
# tests stay out, because ThreadSanitizer cannot follow the uninstrumented Qt libraries:
#  - an event posted by one of our threads (QCoreApplication::postEvent) and read by the
#    user-interface thread is handed over under Qt's own mutex, a futex inside libQt6Core that
#    ThreadSanitizer never sees, so every such hand-over is reported as a race on the event;
#  - Qt's pooled threads race on Qt's own allocations in the same way;
#  - starting any QProcess (the program runs, the private D-Bus daemon, Xvfb) aborts the test
#    in the sanitizer's own fork handling (Qt starts children through clone());
#  - a signal reaches its handler only once the thread leaves its system call, and the
#    exit-signal tests check that a handler runs while the thread is blocked in one.
# A suppression broad enough for the first (any stack through libQt6Core) would also hide
# every real race between our own threads started from the event loop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:?address or thread}"
case "$kind" in
    address) qt=ON ;;
    thread) qt=OFF ;;
    *) echo "sanitize.sh: address or thread" >&2; exit 2 ;;
esac
build="$root/build-$kind"
"$root/scripts/build.sh" "$build" -DTAPEWISE_SANITIZE="$kind" -DTAPEWISE_WITH_QT="$qt" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# The same options reach every child a test starts (the program runs inherit them).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=66:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=66"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
cd "$build"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
