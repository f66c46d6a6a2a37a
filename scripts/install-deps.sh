#!/bin/sh
# Installs the Debian packages the build, the tests and the Debian package
# (cpack -G DEB: dpkg-shlibdeps; help2man for the manual page) need, when
# missing, and makes the Spanish locale that the decimal-separator tests run
# under. qt6-translations-l10n gives Qt's own dialogs their Spanish.
# Runs apt-get and localedef only as root and only for what is missing.
#
#   install-deps.sh        everything: the build, the tests, the package
#   install-deps.sh run    only what building and running the tool needs
#                          (no Wine, cross-compilers, clang or test tools)
set -eu

# What configuring the project and building the window, the converter and
# the simulated timetabler need.
RUN_PACKAGES="cmake make ninja-build g++ pkg-config
qt6-base-dev qt6-translations-l10n libgl-dev libxml2-dev libgtest-dev
fonts-liberation
libxcb1-dev libxcb-damage0-dev"

PACKAGES="$RUN_PACKAGES
help2man
xvfb xauth x11-utils xdotool openbox
python3-dbfread shapelib libshp-dev
g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64
dpkg-dev
clang libclang-rt-14-dev clang-format
locales"

only_run=false
[ "${1:-}" = run ] && only_run=true && PACKAGES=$RUN_PACKAGES

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done

has_spanish_locale() {
    locale -a 2>/dev/null | grep -qiE '^es_ES\.utf-?8$'
}

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages:$missing" >&2
        echo "Run as root, or: sudo apt-get install$missing" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
fi

if ! $only_run && ! has_spanish_locale; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing locale: es_ES.UTF-8" >&2
        echo "Run as root, or: sudo localedef -i es_ES -f UTF-8 es_ES.UTF-8" >&2
        exit 1
    fi
    localedef -i es_ES -f UTF-8 es_ES.UTF-8
fi
