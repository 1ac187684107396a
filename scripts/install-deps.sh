#!/usr/bin/env bash
# Brings from Debian's archive everything that building, testing and running Lumivo need.
# Safe to run again: when every package is present it only checks, in well under a second.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  # qt6-wayland: the toolkit's Wayland platform plugin, for a desktop without X.
  qt6-base-dev qt6-base-dev-tools qt6-wayland libgl-dev
  # The accessibility tests record events through the toolkit's private headers.
  qt6-base-private-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fonts-wqy-microhei
  # The virtual screen of the run command and of the window test; ss (iproute2, which a
  # minimal system lacks) finds the VNC port that is really listening.
  xvfb x11vnc xdotool xauth iproute2 imagemagick
  # The writes test reads the winners list that Lumivo put on the clipboard.
  xclip
  # The virtual screen's test speaks VNC's handshake itself and needs DES for it; it holds
  # a port with a few lines of Python.
  openssl python3
  # The screen reader test: Orca on its own session and accessibility bus.
  orca speech-dispatcher at-spi2-core dbus-x11
  # The Wayland test: Weston inside Xvfb, whose input gives it a seat.
  weston
  desktop-file-utils appstream dpkg-dev file
  # scripts/coverage.sh
  gcovr
  # The Windows build and its tests under Wine (scripts/windows-tests.sh): the posix-thread
  # cross compiler, GoogleTest's sources to build with it, and Wine, whose wine package puts
  # wineserver on PATH; NSIS for the installer.
  g++-mingw-w64-x86-64-posix googletest wine64 wine nsis
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Missing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  # Without a way to root here, say exactly what to run instead: one line for root's
  # password, after which the packages are in and every command works as this user.
  as_root="su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'"
  if ! command -v sudo >/dev/null; then
    echo "Installing packages needs root, and sudo is not installed here. Run this (it asks for" >&2
    echo "root's password), then your command again:" >&2
    echo "  $as_root" >&2
    exit 1
  fi
  # Asks for the user's password if sudo needs it, and fails for a user sudo does not allow.
  if ! sudo -v; then
    echo "sudo does not let $(id -un) install packages here. Ask an administrator, or run this" >&2
    echo "(it asks for root's password), then your command again:" >&2
    echo "  $as_root" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
