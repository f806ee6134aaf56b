#!/bin/sh
# Writes the binary fixtures with the program's own probe (build it first:
# cmake --build build/test --target mirvex-probe). The data files are named
# relative to tests/data. They seed the fuzzing corpus
# (tests/data/fuzz/make_corpus.py copies them).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
probe=${PROBE:-$here/../../../build/test/core/mirvex-probe}
save() { out=$1; shift; "$probe" --language English --save "$here/$out" "$@" >/dev/null; }
save table.mirvex --binary csv/ft1_header.csv
save mesh_labels.mirvex --binary stl/cube_ascii.stl csv/ft53_labels.csv
save drawing.mirvex --binary dxf/r2000_dimensions.dxf
save all.MirvexSetting csv/ft1_header.csv csv/ft3_grid.csv
