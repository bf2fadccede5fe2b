#!/usr/bin/env bash
# Installs what is needed, builds and runs every test headless.
# SANITIZE=1 builds the tree under AddressSanitizer and UndefinedBehaviorSanitizer instead (with
# everything the plain tree builds) and runs every test there: what CI does. Unoptimised: -O1
# compiled 40% slower and saved under a minute of the tests' run.
# Then the Windows host is cross-built and tested under wine; SKIP_WINE=1 skips it.
# Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
inicio=$SECONDS
etapa() {
    local nombre=$1 desde=$SECONDS; shift
    "$@"
    echo "== etapa: $nombre: $((SECONDS - desde)) s"
}
if [ "${SKIP_DEPS:-0}" != "1" ]; then etapa paquetes bash scripts/dependencias.sh; fi
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
export JOBS
build_and_test() {
    local dir=$1; shift
    # Fixed units (cmake/unidades.cmake): the same build on every machine, and a clean build
    # compiles less than one file at a time.
    etapa configurar cmake -S . -B "$dir" -G Ninja -DTOVARAL_UNITY=ON "$@"
    etapa compilar cmake --build "$dir" --parallel "$JOBS"
    local aparte=()
    if [ "${CI:-}" = "true" ]; then
        # A second program reads our XLSX as users' spreadsheet programs do; its findings go in
        # the log, so that test runs here on its own and the full run leaves it out.
        etapa lectura-libreoffice ctest --test-dir "$dir" -R '^tst_reporte_exportador$' -V
        aparte=(-E '^tst_reporte_exportador$')
    fi
    etapa pruebas ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 300 \
        "${aparte[@]}"
}
if [ "${SANITIZE:-0}" = "1" ]; then
    # Qt and fontconfig keep caches alive until exit; leak reports would be noise here.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # QtTest's own crash handler runs unsafe code inside the signal and can hang until the time-out
    # with no trace; the sanitizer's handler prints where it crashed and ends the program.
    export QTEST_DISABLE_CRASH_HANDLER=1
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVARAL_SANITIZE=ON
else
    build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "${SKIP_WINE:-0}" != "1" ]; then
    etapa windows bash scripts/probar_windows.sh
fi
echo "== total: $((SECONDS - inicio)) s"
