#!/usr/bin/env bash
# Long runs and load, at engine level, through tools/tapewise-bench (not part of CI).
# Build first (scripts/build.sh build). Every run writes its log and file under $SOAK_DIR
# (default build/soak); the files are removed after their checks unless SOAK_KEEP=1.
#
#   scripts/soak.sh mp3 [HOURS=24] [SPEED=50] [PRIORITY=0] [MODE=quality] [TOTALBUFF=5]
#       mp3/44100/2/128 in MODE (quality or fast) from the counter input paced SPEED times
#       real time (quality mode needs about 1.1 cores at 50x, fast mode 0.9), with a ring of
#       TOTALBUFF + 5 + 2 one-second buffers (at 50x the default 12 are 0.24 s of wall time:
#       a stall of the machine longer than that loses audio):
#       lost pieces, memory over time, device restarts before the 32-bit position wraps (one
#       every 4292144895 bytes, ~6 h 45 min), captured stream without a gap, decoded length
#       against the recorded position.
#   scripts/soak.sh gsm [HOURS=24] [SPEED=100] [PRIORITY=0]
#       the same for gsm/8000/1; its restart would fall due after ~74 h, so the device starts
#       just below the threshold and restarts once at the beginning.
#   scripts/soak.sh restart-pcm
#       pcm16/44100/2 across a forced restart: the decoded file is the counter stream without
#       a missing or repeated byte.
#   scripts/soak.sh pcm4g
#       pcm16/48000/2 at full speed past 4 GiB of data: header sizes 0xFFFFFFFF, ffprobe and
#       ffmpeg read it to the end (decoded bytes = data bytes).
#   scripts/soak.sh realtime [MINUTES=10] [CPUS] [TOTALBUFF=5] [BEREADY=5]
#       mp3/44100/2/128 quality mode in real time while stress-ng keeps every core busy;
#       CPUS (a taskset list such as 0,1) pins the recorder and the load to those cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="$root/build/tools/tapewise-bench"
checker="$root/tools/soak/check_counter_pcm.py"
dir="${SOAK_DIR:-$root/build/soak}"
[ -x "$bench" ] || { echo "soak.sh: build first: scripts/build.sh build" >&2; exit 2; }
mkdir -p "$dir"

# The value of KEY in the last key=value line of a log.
field() { grep -o "\b$2=[^ ]*" <(tail -n 1 "$1") | head -n 1 | cut -d= -f2; }

# Decoded length of FILE in sample frames (CHANNELS 16-bit channels).
decoded_frames() { echo $(( $(ffmpeg -v error -i "$1" -f s16le -acodec pcm_s16le - | wc -c) / (2 * $2) )); }

# Runs the bench (arguments after NAME and CHANNELS), prints its log and the checks.
soak_run() {
    local name="$1" channels="$2"; shift 2
    local out="$dir/$name.wav" log="$dir/$name.log"
    echo "soak.sh: $name: tapewise-bench $* (log $log)"
    "$bench" "$@" --input counter --report-every 60 --out "$out" | tee "$log"
    local position frames expected
    position="$(field "$log" position_bytes)"
    expected=$(( position / (2 * channels) ))
    frames="$(decoded_frames "$out" "$channels")"
    echo "check: $name: decoded_frames=$frames recorded_frames=$expected difference=$(( frames - expected ))" \
         "lost_pieces=$(field "$log" lost_pieces) counter_jumps=$(field "$log" counter_jumps)" \
         "restarts=$(field "$log" restarts) restart_max_ms=$(field "$log" restart_max_ms)" \
         "vmrss_start_kb=$(field "$log" vmrss_start_kb) vmrss_end_kb=$(field "$log" vmrss_end_kb)" | tee -a "$log"
    [ "${SOAK_KEEP:-0}" = 1 ] || rm -f "$out"
}

what="${1:-}"
case "$what" in
    mp3)
        hours="${2:-24}" speed="${3:-50}" priority="${4:-0}" mode="${5:-quality}"
        totalbuff="${6:-5}"
        soak_run "mp3-${hours}h-${speed}x-$mode-tb$totalbuff" 2 --format mp3/44100/2/128 \
            --mode "$mode" --seconds $(( hours * 3600 )) --speed "$speed" \
            --priority "$priority" --total-buff-time "$totalbuff"
        ;;
    gsm)
        hours="${2:-24}" speed="${3:-100}" priority="${4:-0}"
        # 8000 Hz 16-bit mono: the restart threshold is 4294967295 - 16 * 16000 bytes.
        soak_run "gsm-${hours}h-${speed}x" 1 --format gsm/8000/1 --seconds $(( hours * 3600 )) \
            --speed "$speed" --priority "$priority" --start-position 4294600000
        ;;
    restart-pcm)
        out="$dir/restart-pcm.wav" log="$dir/restart-pcm.log"
        # 44100 Hz 16-bit stereo: threshold 4292144895; the device starts 2 s of audio below it.
        "$bench" --format pcm16/44100/2 --seconds 120 --speed 50 --input counter \
            --start-position 4291792095 --out "$out" | tee "$log"
        ffmpeg -v error -i "$out" -f s16le -acodec pcm_s16le - | "$checker" | tee -a "$log"
        [ "${SOAK_KEEP:-0}" = 1 ] || rm -f "$out"
        ;;
    pcm4g)
        out="$dir/pcm4g.wav" log="$dir/pcm4g.log"
        df -h "$dir"
        # 4.34e9 data bytes: past 2^32.
        "$bench" --format pcm16/48000/2 --seconds 22600 --speed max --input counter \
            --report-every 10 --out "$out" | tee "$log"
        python3 - "$out" <<'PY' | tee -a "$log"
import os, struct, sys
path = sys.argv[1]
with open(path, "rb") as f:
    head = f.read(4096)
riff = struct.unpack("<I", head[4:8])[0]
at = 12
while at + 8 <= len(head):
    cid, size = head[at:at + 4], struct.unpack("<I", head[at + 4:at + 8])[0]
    if cid == b"data":
        break
    at += 8 + size + (size & 1)
data_start = at + 8
print("header: riff_size=0x%08x data_size=0x%08x data_start=%d file_bytes=%d data_bytes=%d"
      % (riff, size, data_start, os.path.getsize(path), os.path.getsize(path) - data_start))
PY
        ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration -of compact "$out" | tee -a "$log"
        echo "decoded_bytes=$(ffmpeg -v error -i "$out" -f s16le -acodec pcm_s16le - | wc -c)" | tee -a "$log"
        rm -f "$out"
        ;;
    realtime)
        minutes="${2:-10}" cpus="${3:-}" total="${4:-5}" ready="${5:-5}"
        command -v stress-ng >/dev/null || { echo "soak.sh: stress-ng missing: scripts/install-deps.sh" >&2; exit 2; }
        pin=()
        [ -n "$cpus" ] && pin=(taskset -c "$cpus")
        name="realtime-${minutes}min${cpus:+-cpus$cpus}-buf$total+$ready"
        log="$dir/$name.log"
        # One stressor per core the run may use (all cores when not pinned).
        workers=0
        [ -n "$cpus" ] && workers="$("${pin[@]}" nproc)"
        "${pin[@]}" stress-ng --cpu "$workers" --timeout "$(( minutes * 60 + 30 ))s" --quiet &
        stress=$!
        trap 'kill "$stress" 2>/dev/null || true' EXIT
        sleep 5  # the load is up before the recording starts
        echo "soak.sh: $name: load average $(cut -d' ' -f1-3 /proc/loadavg)"
        "${pin[@]}" "$bench" --format mp3/44100/2/128 --mode quality --seconds $(( minutes * 60 )) \
            --speed 1 --total-buff-time "$total" --be-ready-time "$ready" --report-every 60 | tee "$log"
        kill "$stress" 2>/dev/null || true
        wait "$stress" 2>/dev/null || true
        trap - EXIT
        ;;
    *)
        sed -n '2,24p' "$0" >&2
        exit 2
        ;;
esac
