#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# skipping those already present. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  nlohmann-json3-dev libnanoflann-dev libglm-dev
  # jackd2 and libjack-jackd2-dev must come in the same command as
  # librtmidi-dev, or apt takes librtmidi-dev out again.
  librtmidi-dev jackd2 libjack-jackd2-dev
  liboscpack-dev libglfw3-dev libglew-dev libfreetype-dev libfreeimage-dev
  libutfcpp-dev libgtk-3-dev
  # The OSCQuery server: HTTP and WebSocket, and zeroconf through Avahi
  # (avahi-daemon and avahi-utils for the test that browses for it; curl, the
  # program test's peer).
  libwebsocketpp-dev libasio-dev libavahi-client-dev avahi-daemon avahi-utils curl
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  liblo-tools xdotool imagemagick fonts-dejavu-core
  # libxtst-dev: pointer input made by the X server in the window tests.
  libxtst-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # The install test's validators of the desktop entry and AppStream data.
  desktop-file-utils appstream
  # python3-tk: the analysis program's folder chooser.
  python3 python3-sklearn python3-numpy python3-soundfile python3-tk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime scheduling; answer no up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections 2>/dev/null || true
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
