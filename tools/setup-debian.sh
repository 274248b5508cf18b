#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests, the benchmarks
# and the demo need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libzip-dev zlib1g-dev
  libproj-dev proj-bin proj-data
  libnetcdf-dev netcdf-bin
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  gdal-bin libgdal-dev python3 python3-gdal python3-numpy
  xvfb xauth
  # a window manager that frames the test windows, and libxcb to read frames
  openbox libxcb1-dev
  poppler-utils
  # the demo's sample data takes its coasts and towns from these shapefiles
  libmagics++-data
  # the checks of .ci/run: clang and libFuzzer for the fuzz targets, the
  # formatter (GCC's sanitizer runtimes come with build-essential)
  clang-14 libclang-rt-14-dev clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
