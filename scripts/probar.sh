#!/usr/bin/env bash
# Installs what is needed, builds and runs every test headless.
# SANITIZE=1 builds a second tree under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then the Windows host is cross-built and tested under wine; SKIP_WINE=1 skips that.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_DEPS:-0}" != "1" ]; then bash scripts/dependencias.sh; fi
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
build_and_test() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$JOBS"
    ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 300
}
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${SANITIZE:-0}" = "1" ]; then
    # Qt and fontconfig keep caches alive until exit; leak reports would be noise here.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVARAL_SANITIZE=ON -DTOVARAL_BUILD_RENDER=OFF
fi
if [ "${SKIP_WINE:-0}" != "1" ]; then
    JOBS=$JOBS bash scripts/probar_windows.sh
fi
