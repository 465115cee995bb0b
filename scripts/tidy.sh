#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every source file of the program, its
# libraries and tools in a build folder's compile_commands.json. Any finding fails.
#   scripts/tidy.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh" "$build"
# Generated sources (moc, embedded texts) are in the build folder and not ours to check.
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, sys
root = sys.argv[2].rstrip("/") + "/"
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if not path.startswith(root):
        continue
    relative = path[len(root):]
    if relative.split("/")[0] in ("tests", "fuzz") or "/" not in relative \
            or relative.startswith("build") or path in seen:
        continue
    seen.add(path)
    print(path)
PY
)
jobs="$(nproc 2>/dev/null || echo 2)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 ||
    status=$?
if [ "$status" -ne 0 ] || grep -qE '(warning|error):' "$log"; then
    grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
    echo "tidy: clang-tidy has findings (checks in .clang-tidy)" >&2
    exit 1
fi
echo "tidy: no findings in ${#files[@]} files"
