#!/usr/bin/env bash
# Checks that every source file of the program includes only what its layer may use: the
# project folders below it, and Qt, ALSA or FFmpeg only where the table allows them. Tools,
# tests and fuzz targets are aside (they may reach any layer). Exits 1 and names each breach.
#   scripts/check-layers.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# folder              | project folders it may include          | outside libraries
# The row with the longest folder that contains a file is the one that applies to it.
# Dependencies point one way: app -> ui -> engine -> output -> formats -> platform, resources.
table='
resources             | resources                                 |
resources/pictures    | resources                                 | qt
platform              | platform                                  |
platform/wavein       | platform                                  | alsa
platform/codec        | platform                                  | ffmpeg
platform/codec/qt     | platform                                  | qt ffmpeg
platform/power        | platform                                  | qt
platform/shell        | platform                                  | qt
formats               | formats platform resources                |
formats/qt            | formats platform resources                | qt
output                | output formats platform resources         |
engine                | engine output formats platform resources  |
ui                    | ui engine output formats platform resources | qt
app                   | app ui engine output formats platform resources | qt
'

# Patterns of the outside libraries' headers, by the name used in the table.
declare -A library=(
    [qt]='^Q|^Qt'
    [alsa]='^alsa/|^asoundlib\.h$|^sys/asoundlib\.h$'
    [ffmpeg]='^libav|^libsw|^libpostproc'
)

folders=() allowed=() libraries=()
while IFS='|' read -r folder deps libs; do
    folder="$(echo "$folder" | xargs)"
    [ -n "$folder" ] || continue
    folders+=("$folder")
    allowed+=("$(echo "$deps" | xargs)")
    libraries+=("$(echo "$libs" | xargs)")
done <<<"$table"

breaches=0
breach() {
    echo "check-layers: $1" >&2
    breaches=$((breaches + 1))
}

while IFS= read -r file; do
    case "$file" in tools/* | tests/* | fuzz/*) continue ;; esac
    # The row that applies: the longest folder that contains the file.
    row=-1 best=0
    for i in "${!folders[@]}"; do
        f="${folders[$i]}"
        if [[ "$file" == "$f/"* ]] && [ "${#f}" -gt "$best" ]; then
            row=$i best=${#f}
        fi
    done
    if [ "$row" -lt 0 ]; then
        breach "$file: no layer in the table holds this folder"
        continue
    fi
    lineno=0
    while IFS= read -r line; do
        lineno=$((lineno + 1))
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
        kind="${BASH_REMATCH[1]}" name="${BASH_REMATCH[2]}"
        close='>'
        [ "$kind" = '"' ] && close='"'
        where="$file:$lineno: #include $kind$name$close"
        if [ "$kind" = '"' ]; then
            if [[ "$name" == *../* || "$name" == ./* ]]; then
                breach "$where: project headers are included from the project root"
                continue
            fi
            [[ "$name" == */* ]] || continue  # a header of the same folder
            included="${name%%/*}"
            if [[ " ${allowed[$row]} " != *" $included "* ]]; then
                breach "$where: ${folders[$row]}/ may include only ${allowed[$row]}"
            fi
        else
            for lib in "${!library[@]}"; do
                if [[ "$name" =~ ${library[$lib]} ]] && [[ " ${libraries[$row]} " != *" $lib "* ]]
                then
                    breach "$where: $lib is not used in ${folders[$row]}/"
                fi
            done
        fi
    done <"$file"
done < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'; git ls-files --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')

if [ "$breaches" -gt 0 ]; then
    echo "check-layers: $breaches include(s) break the layers (table in scripts/check-layers.sh)" >&2
    exit 1
fi
echo "check-layers: every include keeps to its layer"
