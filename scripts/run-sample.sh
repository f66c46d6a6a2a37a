#!/bin/sh
# Starts the window on a fresh copy of the sample school, so that a first
# export and import touch nothing but the copy.
#
#   scripts/run-sample.sh [BUILD_DIR]      (default: build)
#
# The copy of examples/drive_c goes to .scratch/drive_c (ignored by git) and
# stands for drive C: the file dialog opens in its MTEMP/SAGA, and C:\MTEMP is
# its MTEMP, which already holds the timetabler's side of the sample.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in
    /*) ;;
    *) build=$(pwd)/$build ;;
esac
window=$build/bin/lantrevo
cli=$build/bin/lantrevo-cli
simulate=$build/bin/lantrevo-simulate

if [ ! -x "$window" ] || [ ! -x "$cli" ]; then
    echo "run-sample: $window or $cli is missing; build first (make build)." >&2
    exit 1
fi

drive=$repo/.scratch/drive_c
rm -rf -- "$drive"
mkdir -p "$repo/.scratch"
cp -R -- "$repo/examples/drive_c" "$drive"
document=$drive/MTEMP/SAGA/escola.xml

echo "Sample school copied to $drive (drive C: for the program)."
echo "  SAGA document:      $document"
echo "  exchange directory: $drive/MTEMP (C:\\MTEMP)"
echo

if [ -x "$simulate" ]; then
    timetabler="$simulate $drive/MTEMP"
else
    timetabler="cp $repo/examples/drive_c/MTEMP/DIASHORAST.DBF $drive/MTEMP/"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<EOF
run-sample: the window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY
is set. Run this from a desktop session (or over ssh -X), or use the
command-line converter on the same copy:

  export LANTREVO_DRIVE_C=$drive
  # the timetabler's answer is already in C:\\MTEMP: bring it into the document
  $cli importar $document
  # or start from the document: write the tables, place the lessons, import
  $cli exportar $document
  $timetabler
  $cli importar $document
EOF
    # Advice given is the whole of this run: not a failure of make.
    exit 0
fi

cat <<EOF
In the window:
  1. Click "Aceptar" under "Transformar datos desde SAGA hacia Merivane" and
     pick escola.xml in the dialog (it opens in C:\\MTEMP\\SAGA). ASIGNOMT,
     PROFT, AULAT, GRUPOST, ASIGT and an empty DIASHORAST appear in
     $drive/MTEMP.
  2. Play the timetabler, which fills DIASHORAST and writes SOLUC:
       $timetabler
  3. Click "Aceptar" under "Transformar datos desde Merivane hacia SAGA" and
     pick escola.xml again: the document gets its <time-tables> element.
Step 3 alone, before any export, imports the timetable the sample comes with.
EOF

LANTREVO_DRIVE_C=$drive
export LANTREVO_DRIVE_C
exec "$window"
