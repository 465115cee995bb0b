#!/usr/bin/env bash
# What the conversion path costs per second of audio, against ffmpeg converting the same raw
# 16-bit audio with the same encoder and settings, on this machine in one run.
#
#   tools/conversion-bench.sh [--build DIR] [--rounds N] [--mode quality|fast] [FORMAT ...]
#
# FORMAT is a tapewise-bench --format (default: mp3/44100/2/128 ima/44100/2 msadpcm/44100/2
# gsm/8000/1 alaw/44100/2 pcm16/44100/2).
#
# Each round records 60 s and 600 s of the same noise file through tapewise-bench (the whole
# engine, from the test input to a WAV file) and converts the same 60 s and 600 s with
# `ffmpeg -f s16le -i same.raw -c:a ENCODER out.wav`. The figure is the slope: the process CPU
# time (user + system) of the 600 s run less that of the 60 s run, over the 540 s between, so
# that start-up costs do not count. The rounds alternate which program goes first; the table
# gives the median of the rounds' slopes and of their ratios (tapewise / ffmpeg).
# The machine's other load shows in the spread: the min-max of the ratios is printed too, and
# the ratio of the slopes between each program's least CPU time at each length over all
# rounds (other work only ever adds time, so the least is the least disturbed run).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
rounds=5
mode=quality
formats=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --mode) mode="$2"; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        -*) echo "conversion-bench: unknown option $1" >&2; exit 2 ;;
        *) formats+=("$1"); shift ;;
    esac
done
[ ${#formats[@]} -gt 0 ] ||
    formats=(mp3/44100/2/128 ima/44100/2 msadpcm/44100/2 gsm/8000/1 alaw/44100/2 pcm16/44100/2)
case "$mode" in quality|fast) ;; *) echo "conversion-bench: --mode quality or fast" >&2; exit 2 ;; esac
case "$rounds" in ''|*[!0-9]*|0) echo "conversion-bench: --rounds must be a positive number" >&2; exit 2 ;; esac
bench="$build/tools/tapewise-bench"
[ -x "$bench" ] || { echo "conversion-bench: $bench is not built" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "conversion-bench: ffmpeg is not installed" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/conversion-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

short=60
long=600

# The encoder and options ffmpeg is given for a format: the ones the codec manager sets up
# for the same record (the ADPCM block size, the trellis and LAME quality of the mode).
ffmpeg_codec() {
    local family="$1" rate="$2" channels="$3" kbits="${4:-}" trellis level
    trellis=0  # Tapewise runs the ADPCM encoders without trellis search in both modes
    if [ "$mode" = quality ]; then level=3; else level=9; fi
    # IMA and MS ADPCM blocks as the ADPCM formats are listed: 256 bytes per channel for
    # every 11025 Hz (at 44100 Hz stereo 2048 bytes).
    local per=$((rate / 11025)); [ "$per" -lt 1 ] && per=1
    local block=$((256 * channels * per))
    case "$family" in
        mp3) echo "-c:a libmp3lame -b:a ${kbits}k -compression_level $level" ;;
        mp2) echo "-c:a mp2 -b:a ${kbits}k" ;;
        ima) echo "-c:a adpcm_ima_wav -block_size $block -trellis $trellis" ;;
        msadpcm) echo "-c:a adpcm_ms -block_size $block -trellis $trellis" ;;
        gsm) echo "-c:a libgsm_ms" ;;
        alaw) echo "-c:a pcm_alaw" ;;
        mulaw) echo "-c:a pcm_mulaw" ;;
        pcm16) echo "-c:a pcm_s16le" ;;
        pcm8) echo "-c:a pcm_u8" ;;
        *) echo "conversion-bench: no ffmpeg encoder for $family" >&2; return 1 ;;
    esac
}

# CPU seconds (user + system) of one command; its output is thrown away, a failure ends the
# run with the command's messages.
cpu_of() {
    local log="$work/run.log" times
    if ! times=$( { TIMEFORMAT='%U %S'; time "$@" >"$log" 2>&1; } 2>&1 ); then
        echo "conversion-bench: failed: $*" >&2
        cat "$log" >&2
        exit 1
    fi
    tail -n 1 <<<"$times" | awk '{ printf "%.3f", $1 + $2 }'
}

median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }

printf '%s\n' "conversion path: CPU ms per audio second (slope between ${short} s and ${long} s), median of $rounds alternating rounds, $mode mode, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %12s %12s %10s %18s %10s\n' format tapewise_ms ffmpeg_ms ratio ratio_min-max least_ratio
for format in "${formats[@]}"; do
    IFS=/ read -r family rate channels kbits <<<"$format"
    codec="$(ffmpeg_codec "$family" "$rate" "$channels" "$kbits")"
    bits=16; [ "$family" = pcm8 ] && bits=8
    if [ "$bits" -ne 16 ]; then echo "conversion-bench: $format: the raw input is 16-bit" >&2; continue; fi
    for seconds in $short $long; do
        raw="$work/noise-$rate-$channels-$seconds.raw"
        [ -f "$raw" ] || ffmpeg -nostdin -v error -f lavfi -i "anoisesrc=color=pink:amplitude=0.25:sample_rate=$rate:seed=7" \
            -t "$seconds" -ac "$channels" -f s16le -c:a pcm_s16le "$raw"
    done
    tw_slopes=() ff_slopes=() ratios=()
    declare -A least=()
    for ((round = 1; round <= rounds; ++round)); do
        declare -A cpu=()
        order="tapewise ffmpeg"; [ $((round % 2)) -eq 0 ] && order="ffmpeg tapewise"
        for who in $order; do
            for seconds in $short $long; do
                raw="$work/noise-$rate-$channels-$seconds.raw"
                # A fresh output file each time: replacing the last run's file would make
                # this run pay for freeing that file's pages, which differ between 60 s and
                # 600 s and so would not cancel from the slope.
                rm -f "$work/tapewise.wav" "$work/ffmpeg.wav"
                if [ "$who" = tapewise ]; then
                    cpu[$who$seconds]=$(cpu_of "$bench" --format "$format" --seconds "$seconds" \
                        --mode "$mode" --input "$raw" --out "$work/tapewise.wav")
                else
                    # shellcheck disable=SC2086 # the codec options are words
                    cpu[$who$seconds]=$(cpu_of ffmpeg -nostdin -v error -y -f s16le -ar "$rate" \
                        -ac "$channels" -i "$raw" $codec -f wav "$work/ffmpeg.wav")
                fi
            done
        done
        for key in "${!cpu[@]}"; do
            if [ -z "${least[$key]:-}" ] || awk -v a="${cpu[$key]}" -v b="${least[$key]}" 'BEGIN { exit !(a < b) }'; then
                least[$key]=${cpu[$key]}
            fi
        done
        tw=$(awk -v a="${cpu[tapewise$short]}" -v b="${cpu[tapewise$long]}" -v d=$((long - short)) 'BEGIN { printf "%.4f", (b - a) * 1000 / d }')
        ff=$(awk -v a="${cpu[ffmpeg$short]}" -v b="${cpu[ffmpeg$long]}" -v d=$((long - short)) 'BEGIN { printf "%.4f", (b - a) * 1000 / d }')
        tw_slopes+=("$tw") ff_slopes+=("$ff")
        ratios+=("$(awk -v a="$tw" -v b="$ff" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')")
        unset cpu
    done
    range="$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n '1p;$p' | paste -sd-)"
    least_ratio=$(awk -v a="${least[tapewise$short]}" -v b="${least[tapewise$long]}" \
        -v c="${least[ffmpeg$short]}" -v d="${least[ffmpeg$long]}" \
        'BEGIN { printf "%.3f", (d - c > 0 ? (b - a) / (d - c) : 0) }')
    printf '%-18s %12.3f %12.3f %10.3f %18s %10s\n' "$format" \
        "$(echo "${tw_slopes[*]}" | median)" "$(echo "${ff_slopes[*]}" | median)" \
        "$(echo "${ratios[*]}" | median)" "$range" "$least_ratio"
    unset least
done
