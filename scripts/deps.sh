#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and benchmarks need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache clang-format pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libxkbcommon-dev libxcb1-dev libvulkan-dev libqt6sql6-ibase libqt6sql6-sqlite
  qt6-charts-dev qt6-serialport-dev qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils firebird-dev firebird3.0-server
  libzint-dev libcurl4-openssl-dev libzip-dev libshp-dev pxlib-dev libcups2-dev libsodium-dev cups-daemon cups-client
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils socat python3-pyftpdlib python3-aiosmtpd
  xvfb x11-utils openbox
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# The Firebird server package must not start a system-wide service during the install.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee /usr/sbin/policy-rc.d >/dev/null
  "${sudo_cmd[@]}" chmod +x /usr/sbin/policy-rc.d
  trap '"${sudo_cmd[@]}" rm -f /usr/sbin/policy-rc.d' EXIT
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
