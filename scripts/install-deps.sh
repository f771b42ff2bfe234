#!/usr/bin/env bash
# Installs what the build and the checks need on a Debian 12 machine: Debian packages that are
# missing (through sudo when not root) and the npm packages pinned in package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config zip unzip curl iproute2 util-linux
  libwebkit2gtk-4.1-dev libgtk-3-dev libcpp-httplib-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libzip-dev libgtest-dev libgmock-dev
  clang-format clang-tidy
  chromium webkit2gtk-driver xvfb xauth x11-utils xdotool imagemagick
  qpdf poppler-utils libreoffice-calc-nogui
)

missing=()
for package in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

if ! command -v node >/dev/null ||
  ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

stamp=node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
fi
