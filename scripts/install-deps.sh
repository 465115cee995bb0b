#!/usr/bin/env bash
# Installs every Debian 12 package Tapewise needs to build, run and test.
# Idempotent: prints nothing and installs nothing when all packages are present.
# Works as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libasound2-dev libasound2-plugins alsa-utils
    libavcodec-dev libavformat-dev libswresample-dev libavutil-dev
    ffmpeg
    googletest libgtest-dev libgmock-dev
    dbus xvfb xauth trayer openbox xdotool
    librsvg2-bin dpkg-dev desktop-file-utils appstream man-db groff-base
    stress-ng
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq >/dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
