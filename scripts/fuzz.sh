#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz and runs them.
#   scripts/fuzz.sh --ci              every target for about 15 s; any finding fails the run
#   scripts/fuzz.sh TARGET SECONDS    one target (command_line, profile_reader, hex_record,
#                                     named_formats, codec_stream, file_name_markers) for longer
# The targets are the fuzz_<name> programs declared in fuzz/CMakeLists.txt. Seeds are read
# from fuzz/corpus/<name>/ (committed); inputs found along the way are kept in
# build-fuzz/corpus/<name>/, and a crashing input is saved as build-fuzz/findings/<name>-*.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

usage() {
    echo "usage: scripts/fuzz.sh --ci | TARGET SECONDS" >&2
    exit 2
}
[ $# -ge 1 ] || usage
if [ "$1" = "--ci" ]; then
    [ $# -eq 1 ] || usage
    seconds=15
    only=""
else
    [ $# -eq 2 ] || usage
    only="$1"
    seconds="$2"
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
fi

"$root/scripts/install-deps.sh"
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
"$root/scripts/build.sh" "$build" -DTAPEWISE_FUZZ=ON -DTAPEWISE_WITH_QT=OFF -DTAPEWISE_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$instrument" "-DCMAKE_CXX_FLAGS=$instrument" >/dev/null

targets=()
for program in "$build"/fuzz/fuzz_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name="${program##*/fuzz_}"
    if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz target${only:+ named '$only'}" >&2
    exit 2
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    seeds="$root/fuzz/corpus/$name"
    mkdir -p "$corpus" "$build/findings"
    [ -d "$seeds" ] || seeds=""
    echo "fuzz.sh: $name for $seconds s" >&2
    if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "$corpus" ${seeds:+"$seeds"} >"$build/fuzz-$name.out" 2>"$build/fuzz-$name.log"; then
        tail -n 60 "$build/fuzz-$name.log" >&2
        echo "fuzz.sh: $name found a fault; the input is in $build/findings/" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units' "$build/fuzz-$name.log" >&2 || true
    fi
done
exit $status
