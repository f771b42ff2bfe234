#!/usr/bin/env bash
# Installs what the build and the checks need on a Debian 12 machine: Debian packages that are
# missing (through sudo when not root), Node.js when the machine's is missing or too old, and the
# npm packages pinned in package-lock.json. scripts/doctor then runs each of these programs once.
# ImageMagick reads SVG only through rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential binutils cmake pkg-config ccache zip unzip curl iproute2 util-linux
  libwebkit2gtk-4.1-dev libgtk-3-dev libcpp-httplib-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libzip-dev libgtest-dev libgmock-dev libx11-dev
  clang-format clang-tidy
  chromium webkit2gtk-driver xvfb xauth x11-utils xdotool imagemagick librsvg2-bin
  qpdf poppler-utils libreoffice-calc-nogui zbar-tools python3-cryptography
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

# Node.js: the machine's own when it is 20.19 or newer; otherwise one from the npm registry's
# `node` package, kept in .tools/ (ignored by git) and put first on PATH by the Makefile. Debian
# 12's own nodejs (18) is too old to build the app, but it is enough to fetch that package.
NODE_VERSION=22.23.3
TOOLS_BIN="$PWD/.tools/node_modules/.bin"
export PATH="$TOOLS_BIN:$PATH"
node_ok() {
  command -v node >/dev/null &&
    node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)' 2>/dev/null
}
if ! node_ok; then
  echo "Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none)); installing Node.js $NODE_VERSION into .tools/"
  if ! command -v npm >/dev/null; then
    echo "Installing Debian packages: nodejs npm"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      nodejs npm
  fi
  rm -rf .tools
  mkdir -p .tools
  # The package's install step fetches the prebuilt binary for this platform from the same
  # registry; --prefix keeps it out of the project's own node_modules and package files.
  npm install --prefix .tools --no-save --no-audit --no-fund "node@$NODE_VERSION"
  hash -r
  if ! node_ok; then
    echo "Node.js from .tools/ does not run (found: $(node --version 2>/dev/null || echo none))." >&2
    exit 1
  fi
fi

stamp=node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
fi
