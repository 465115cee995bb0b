#!/usr/bin/env bash
# Checks that every C++ source file is formatted as .clang-format says; names the files that
# differ and exits 1. scripts/check-format.sh --fix formats them in place instead.
#   scripts/check-format.sh [--fix] [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
fi
if [ "$fix" -eq 1 ]; then
    clang-format -i --style=file "${files[@]}"
    exit 0
fi
differ=()
for file in "${files[@]}"; do
    if ! clang-format --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        differ+=("$file")
    fi
done
if [ ${#differ[@]} -gt 0 ]; then
    printf 'check-format: %s differs from .clang-format\n' "${differ[@]}" >&2
    echo "check-format: ${#differ[@]} file(s) to format (scripts/check-format.sh --fix)" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format says"
