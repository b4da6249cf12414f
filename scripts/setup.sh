#!/usr/bin/env bash
# Installs every Debian package that the builds and tests need. Safe to run again: it only
# installs what is missing. Needs root (or sudo) on Debian bookworm.
set -euo pipefail

packages=(
  cmake make ninja-build g++ g++-12-multilib linux-libc-dev:i386
  libegl-dev:i386 libgles-dev:i386 libegl-mesa0:i386 libgl1-mesa-dri:i386
  libgtest-dev:i386 libgmock-dev:i386
  libgtest-dev libgmock-dev
  libstb-dev fonts-dejavu-core
  g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user googletest
  glslang-tools clang clang-format clang-tidy libclang-rt-14-dev
  libsdl2-dev:i386 libx11-dev:i386 xvfb xdotool
  ca-certificates
)

missing=()
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null; then sudo "$@"
  else echo "setup: these packages need root to install: ${missing[*]}" >&2; exit 1
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
