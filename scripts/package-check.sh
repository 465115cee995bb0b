#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, checks what it installed, runs the installed
# program by name, removes the package again and checks that nothing of it is left behind.
#   scripts/package-check.sh                    every check
#   scripts/package-check.sh --without-program  every check that holds while app/main.cpp is
#       still a stand-in: neither running the installed program nor looking in the package's
#       dependencies for the libraries the program links (Qt, ALSA, FFmpeg)
# Needs root or sudo (apt). The package is built in build-package/ and stays there. A
# tapewise package installed before the check is refused rather than replaced; the check
# removes what it installed even when a step fails.
# The program runs on Qt's offscreen platform with the built-in test input, with HOME and
# XDG_CONFIG_HOME in a temporary folder, so nothing of the caller's own settings is touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"
app_id=org.tapewise.Tapewise

with_program=1
case "${1:-}" in
    "") ;;
    --without-program) with_program=0 ;;
    *) echo "usage: scripts/package-check.sh [--without-program]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "package-check: apt needs root or sudo" >&2
    exit 1
fi

failures=0
fail() {
    echo "package-check: FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "package-check: ok: $*" >&2; }
installed() { dpkg-query -W -f='${Status}' tapewise 2>/dev/null | grep -q ' installed$'; }

if installed; then
    echo "package-check: a tapewise package is installed already; remove it first (apt remove tapewise)" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tapewise-package-check.XXXXXX")"
we_installed=0
cleanup() {
    if [ "$we_installed" -eq 1 ] && installed; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tapewise >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- Build the package ----------------------------------------------------------------------
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTAPEWISE_TESTS=OFF >/dev/null
rm -f "$build"/tapewise_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$build"/tapewise_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package-check: cpack made no single tapewise_*.deb" >&2
    exit 1
fi
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
pass "built ${deb##*/}"

# Run-time dependencies come from dpkg-shlibdeps; each must be a package apt can fetch.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package-check: Depends: $depends" >&2
needed=(libc6)
if [ "$with_program" -eq 1 ]; then needed+=(libqt6widgets6 libasound2 libavcodec59); fi
for package in "${needed[@]}"; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
if [ -n "$(apt-cache madison libc6 2>/dev/null)" ]; then
    read -r -a listed <<<"$(sed -E 's/\([^)]*\)//g; s/[|,]/ /g' <<<"$depends")"
    for package in "${listed[@]}"; do
        [ -n "$(apt-cache madison "$package" 2>/dev/null)" ] ||
            fail "dependency $package is in no apt source"
    done
    # What apt would do on a machine with nothing installed yet (an empty package status).
    : >"$work/empty-status"
    if apt-get -s -o Dir::State::status="$work/empty-status" install "$deb" >"$work/fresh.log" 2>&1 &&
        grep -q '^Conf tapewise ' "$work/fresh.log"; then
        pass "apt resolves the package on a system with nothing installed"
    else
        tail -n 20 "$work/fresh.log" >&2
        fail "apt cannot resolve the package's dependencies from its sources"
    fi
else
    echo "package-check: no apt lists here; the dependencies' sources were not checked" >&2
fi

# --- Install it with apt ----------------------------------------------------------------------
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
we_installed=1
installed || { echo "package-check: apt did not install tapewise" >&2; exit 1; }
pass "apt installed tapewise $version"
dpkg -L tapewise | sort >"$work/files"

# --- What it installed --------------------------------------------------------------------------
desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
expected=(/usr/bin/tapewise "$desktop" "$metainfo" /usr/share/man/man1/tapewise.1.gz
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg")
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    if ! grep -qxF "$file" "$work/files" || [ ! -f "$file" ]; then
        fail "$file is not installed by the package"
    fi
done
[ "$(command -v tapewise)" = /usr/bin/tapewise ] || fail "tapewise is not found by name on PATH"
for size in "${sizes[@]}"; do
    png="/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    got="$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$png" 2>/dev/null || true)"
    [ "$got" = "$size,$size" ] || fail "$png is ${got:-unreadable}, not $size x $size"
done

if desktop-file-validate "$desktop"; then pass "desktop-file-validate"; else fail "desktop-file-validate $desktop"; fi
grep -qx 'Exec=tapewise' "$desktop" || fail "the desktop entry does not start tapewise by name"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[ "$icon" = "$app_id" ] || fail "the desktop entry's icon is '$icon', not $app_id"
if appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
    pass "appstreamcli validate"
else
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate $metainfo"
fi
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

man_page=/usr/share/man/man1/tapewise.1.gz
if man_warnings="$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)" && [ -z "$man_warnings" ]; then
    pass "man page renders without warnings"
else
    fail "man page does not render cleanly: $man_warnings"
fi
[ "$(man -w tapewise 2>/dev/null)" = "$man_page" ] || fail "man tapewise does not find the page"
zcat "$man_page" | grep -q "^\.TH TAPEWISE 1 .*\"Tapewise $version\"" ||
    fail "the man page does not name version $version"
# Every option and exit mode of the usage text is documented.
MANWIDTH=200 man -l "$man_page" 2>/dev/null >"$work/man.txt" || true
for word in /AR /AX LOGOFF REBOOT SHUTDOWN POWEROFF /SM /P /O /OFILE /OFFORM; do
    grep -qwF -- "$word" "$root/resources/text/usage.txt" || fail "$word is not in the usage text"
    grep -qwF -- "$word" "$work/man.txt" || fail "the man page does not document $word"
done

# --- Run the installed program -----------------------------------------------------------------
# /AR /P 2 /AX: record two seconds of the test tone, then exit. Run once by name (as the
# desktop entry does) and once by its full path: /usr/bin is writable for root, and the
# settings must still go to the per-user folder.
run_installed() {  # run_installed LABEL PROGRAM RUN_COUNTER
    local label="$1" program="$2" counter="$3"
    local home="$work/home" out="$work/recordings/$label.wav" status=0
    mkdir -p "$home" "$work/recordings" "$work/runtime-$label"
    chmod 700 "$work/runtime-$label"
    (cd "$work/recordings" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_RUNTIME_DIR="$work/runtime-$label" QT_QPA_PLATFORM=offscreen TAPEWISE_TEST_INPUT=tone \
        LANG=C.UTF-8 timeout 120 "$program" /AR /P 2 /AX /OFILE "$out" /OFFORM "CD quality") \
        >"$work/run-$label.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        sed 's/^/    /' "$work/run-$label.log" >&2
        fail "$label: tapewise exited with status $status"
        return
    fi
    local probe
    probe="$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=duration \
        -of default=noprint_wrappers=1 "$out" 2>&1)" || { fail "$label: ffprobe cannot read $out: $probe"; return; }
    if ! grep -qx 'codec_name=pcm_s16le' <<<"$probe" || ! grep -qx 'sample_rate=44100' <<<"$probe" ||
        ! grep -qx 'channels=2' <<<"$probe"; then
        fail "$label: not CD quality PCM: $probe"
    fi
    local duration
    duration="$(sed -n 's/^duration=//p' <<<"$probe")"
    awk -v d="$duration" 'BEGIN { exit !(d >= 1.5 && d <= 30) }' ||
        fail "$label: $duration s recorded for a period of 2 s"
    local ini="$home/.config/tapewise/Tapewise.ini"
    if [ -f "$ini" ]; then
        grep -qix "RunCounter=$counter" "$ini" || fail "$label: $ini does not hold RunCounter=$counter"
    else
        fail "$label: no settings in the per-user location $ini"
    fi
    for stray in /usr/bin/Tapewise.ini "$work/recordings/Tapewise.ini"; do
        [ ! -e "$stray" ] || fail "$label: settings written to $stray"
    done
    pass "$label: recorded $duration s, settings in $ini"
}
if [ "$with_program" -eq 1 ]; then
    run_installed by-name tapewise 1
    run_installed by-path /usr/bin/tapewise 2
fi
"${sudo[@]}" rm -f /usr/bin/Tapewise.ini  # a failed run must not leave it for the removal check

# --- Remove it: nothing may be left --------------------------------------------------------------
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tapewise >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get remove tapewise"; }
if dpkg-query -W -f='${Status}' tapewise 2>/dev/null | grep -qv 'not-installed'; then
    fail "dpkg still knows tapewise: $(dpkg-query -W -f='${Status}' tapewise)"
fi
left=0
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then
        continue  # a directory that other packages use as well
    fi
    fail "left behind after removal: $path"
    left=$((left + 1))
done <"$work/files"
[ "$left" -eq 0 ] && pass "apt remove left nothing of the $(wc -l <"$work/files") installed paths"
if command -v tapewise >/dev/null 2>&1; then fail "tapewise is still found on PATH"; fi

if [ "$failures" -ne 0 ]; then
    echo "package-check: $failures check(s) failed" >&2
    exit 1
fi
echo "package-check: all checks passed" >&2
