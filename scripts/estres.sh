#!/usr/bin/env bash
# Runs the whole suite three times while every core is kept busy (stress-ng): the tests must hold
# on a loaded machine, as CI's is. Uses the tree scripts/probar.sh built: build, or build-asan
# with SANITIZE=1 (or the folder given as the first argument). Further arguments go to ctest,
# e.g. `scripts/estres.sh build -R tst_ventas` for some tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    dir=$1
    shift
elif [ "${SANITIZE:-0}" = "1" ]; then
    dir=build-asan
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export QTEST_DISABLE_CRASH_HANDLER=1
fi
if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    echo "No hay pruebas compiladas en $dir: primero bash scripts/probar.sh" >&2
    exit 2
fi
command -v stress-ng >/dev/null || bash scripts/dependencias.sh
export QT_QPA_PLATFORM=offscreen
stress-ng --cpu "$(nproc)" --timeout 3h --quiet &
carga=$!
trap 'kill "$carga" 2>/dev/null || true' EXIT
sleep 5
echo "== carga al empezar: $(cut -d' ' -f1-3 /proc/loadavg)"
inicio=$SECONDS
# Each test up to three times, stopping at its first failure.
ctest --test-dir "$dir" --repeat until-fail:3 --parallel "$(nproc)" --timeout 600 \
    --output-on-failure "$@"
echo "== carga al terminar: $(cut -d' ' -f1-3 /proc/loadavg); $((SECONDS - inicio)) s"
