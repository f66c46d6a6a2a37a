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
    echo "run-sample: falta $window o $cli; compile antes (make build)." >&2
    exit 1
fi

drive=$repo/.scratch/drive_c
rm -rf -- "$drive"
mkdir -p "$repo/.scratch"
cp -R -- "$repo/examples/drive_c" "$drive"
document=$drive/MTEMP/SAGA/escola.xml

echo "Escuela de ejemplo copiada en $drive (la unidad C: del programa)."
echo "  documento de SAGA:         $document"
echo "  directorio de intercambio: $drive/MTEMP (C:\\MTEMP)"
echo

if [ -x "$simulate" ]; then
    timetabler="$simulate $drive/MTEMP"
else
    timetabler="cp $repo/examples/drive_c/MTEMP/DIASHORAST.DBF $drive/MTEMP/"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<EOF
run-sample: la ventana necesita un escritorio gráfico y no están definidas
DISPLAY ni WAYLAND_DISPLAY. Ejecute esto desde una sesión de escritorio (o por
ssh -X), o use el convertidor de línea de órdenes sobre la misma copia:

  export LANTREVO_DRIVE_C=$drive
  # la respuesta del programa de horarios ya está en C:\\MTEMP: llévela al documento
  $cli importar $document
  # o empiece por el documento: escriba las tablas, coloque las clases e importe
  $cli exportar $document
  $timetabler
  $cli importar $document
EOF
    # Advice given is the whole of this run: not a failure of make.
    exit 0
fi

cat <<EOF
En la ventana:
  1. Pulse "Aceptar" bajo "Transformar datos desde SAGA hacia Merivane" y
     elija escola.xml en el diálogo (se abre en C:\\MTEMP\\SAGA). ASIGNOMT,
     PROFT, AULAT, GRUPOST, ASIGT y un DIASHORAST vacío aparecen en
     $drive/MTEMP.
  2. Haga de programa de horarios, que llena DIASHORAST y escribe SOLUC:
       $timetabler
  3. Pulse "Aceptar" bajo "Transformar datos desde Merivane hacia SAGA" y
     elija de nuevo escola.xml: el documento recibe su elemento <time-tables>.
El paso 3 solo, antes de exportar, importa el horario que trae el ejemplo.
EOF

LANTREVO_DRIVE_C=$drive
export LANTREVO_DRIVE_C
exec "$window"
