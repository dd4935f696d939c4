#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libxcb1-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  libcurl4-openssl-dev libxml2-dev zlib1g-dev liblzma-dev libjpeg-dev
  fonts-wine
)
# The HTTPS test makes its certificates; the exchange benchmark runs curl beside us.
[ "${1:-}" = "--tests" ] && pkgs+=(openssl curl)
if [ "${1:-}" = "--tests" ]; then
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev lame python3-pyftpdlib xauth xvfb binutils
    pulseaudio pulseaudio-utils clang-format clang-tidy desktop-file-utils appstream)
fi
# The SWF fuzz targets (scripts/fuzz-smoke.sh): clang with libFuzzer.
[ "${1:-}" = "--tests" ] && pkgs+=(clang libclang-rt-14-dev)
# The download component's Windows build (MinGW-w64, widl) and Wine to run it.
[ "${1:-}" = "--tests" ] && pkgs+=(wine wine64 g++-mingw-w64-x86-64-posix mingw-w64-tools)
# A private session bus for the player's bus tests, and a remote to drive it;
# gio launches the desktop entry as a file manager does.
[ "${1:-}" = "--tests" ] && pkgs+=(dbus-daemon playerctl libglib2.0-bin)
# PipeWire with its PulseAudio front, Debian's desktop sound server, run
# privately by the playback tests.
[ "${1:-}" = "--tests" ] && pkgs+=(pipewire pipewire-pulse wireplumber)
# The window as a screen reader reads it (the accessibility bus, and pyatspi
# to read it), and on a headless Wayland compositor through Qt's plugin.
[ "${1:-}" = "--tests" ] && pkgs+=(at-spi2-core python3-pyatspi x11-utils weston qt6-wayland)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
