#!/bin/sh
# Installs the Debian packages the build, the tests and the Debian package
# (cpack -G DEB: dpkg-shlibdeps) need, when missing.
# Runs apt-get only as root and only for what is not installed yet.
set -eu

PACKAGES="cmake make ninja-build g++ pkg-config
qt6-base-dev libgl-dev libxml2-dev libgtest-dev
fonts-liberation xvfb xauth x11-utils xdotool
python3-dbfread shapelib libshp-dev
libxcb1-dev libxcb-damage0-dev
g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64
dpkg-dev
clang libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages:$missing" >&2
    echo "Run as root, or: sudo apt-get install$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
