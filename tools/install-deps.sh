#!/usr/bin/env bash
# Installs every system package the build, the tests and the game need.
# Safe to run again: when everything is present it only checks and returns.
set -euo pipefail
if [ $# -ne 0 ]; then
  echo "usage: tools/install-deps.sh (it takes no options)" >&2
  exit 2
fi

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang lld libclang-rt-14-dev
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libopenal-dev xvfb
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-comic-neue
  libsqlite3-dev libcurl4-openssl-dev ca-certificates zlib1g-dev
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev
  rapidjson-dev libboost-dev libagg-dev libutfcpp-dev uthash-dev libminizip-dev libxxhash-dev libicu-dev
  libsndfile1-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
