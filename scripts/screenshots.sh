#!/bin/sh
# Takes the pictures of the window that the user guide (docs/guia) and the
# README show, on a private X server, with a window manager so that captions
# show as on a desktop:
#
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default: build, docs/guia)
#
# Needs xvfb-run, openbox, xdotool and ImageMagick's import. Everything runs
# in a scratch home, /tmp/lantrevo-capturas/ana (its paths show in the
# pictures), so no setting of the person's is touched.
# The pictures are to be looked at before they are committed: the script
# drives the window with keys and fixed pauses, and a slow machine may need
# longer ones (PAUSE, in seconds).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
out=${2:-$repo/docs/guia}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
window=$build/bin/lantrevo
[ -x "$window" ] || { echo "screenshots: falta $window; compile antes (make build)." >&2; exit 1; }
for tool in xvfb-run openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: falta $tool" >&2; exit 1; }
done

if [ -z "${SCREENSHOTS_INSIDE_X:-}" ]; then
    SCREENSHOTS_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$out"
fi

pause=${PAUSE:-1.5}
scratch=/tmp/lantrevo-capturas
if ! mkdir "$scratch" 2>/dev/null; then
    echo "screenshots: $scratch ya existe; bórrelo si es de una ejecución anterior." >&2
    exit 1
fi
wm=
app=
# Whatever is still running goes, and the scratch folder always: a kill that
# fails (the program already ended) must not stop the rest under set -e.
trap 'kill $app $wm 2>/dev/null || :; rm -rf -- "$scratch"' EXIT
export HOME=$scratch/ana
unset LANTREVO_DRIVE_C WINEPREFIX XDG_CONFIG_HOME
mkdir -p "$HOME/Documentos"
openbox >/dev/null 2>&1 &
wm=$!
sleep "$pause"

# The window, started and left on its first screen; stopped by its id.
start() {
    "$window" >>"$scratch/lantrevo.log" 2>&1 &
    app=$!
    sleep "$pause"
}
stop() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}
shot() {
    sleep "$pause"
    # Only what is on the screen, without the bare root window around it.
    import -window root -trim +repage "$out/$1"
    echo "screenshots: $out/$1"
}
# Export (the default button), choosing file in the file dialog.
exportDocument() {
    xdotool key Return
    sleep "$pause"
    xdotool type --delay 5 "$1"
    xdotool key Return
}

# 1 and 2. The sample school, whose export has a report: the end message,
# then the report window over it.
mkdir -p "$HOME/.wine-merivane"
cp -R "$repo/examples/drive_c" "$HOME/.wine-merivane/drive_c"
start
exportDocument "$HOME/.wine-merivane/drive_c/MTEMP/SAGA/escola.xml"
shot fin-con-informe.png
xdotool key alt+v
shot informe.png
xdotool key Escape
sleep "$pause"
xdotool key Return
stop

# 3. The sample school imported, its tables as they ship (the export above
# emptied DIASHORAST): the end message offers the time-table page.
cp -R "$repo/examples/drive_c/MTEMP/." "$HOME/.wine-merivane/drive_c/MTEMP/"
start
xdotool key Tab Return
sleep "$pause"
xdotool type --delay 5 "$HOME/.wine-merivane/drive_c/MTEMP/SAGA/escola.xml"
xdotool key Return
shot fin-importacion.png
xdotool key Return
stop

# 4. A document that is not XML.
printf '<?xml version="1.0"?>\n<document>\n  <subjects>\n</document>\n' >"$HOME/Documentos/roto.xml"
start
exportDocument "$HOME/Documentos/roto.xml"
shot error-xml.png
xdotool key Return
stop

# 5. Two prefixes with MTEMP and a document in neither: the message says so,
# and the folder dialog for drive C opens in the home folder, hidden
# folders shown.
mkdir -p "$HOME/.wine/drive_c/MTEMP"
rm -rf "$HOME/.config"
cp "$repo/examples/drive_c/MTEMP/SAGA/escola.xml" "$HOME/Documentos/"
start
exportDocument "$HOME/Documentos/escola.xml"
sleep "$pause"
xdotool key Return
shot unidad-c.png
xdotool key Escape
stop
