#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 and runs its tests under wine in a throwaway
# prefix, on a virtual screen. Run by scripts/probar.sh; SKIP_WINE=1 skips it there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S host -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/host/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release
cmake --build build-win --parallel "${JOBS:-$(nproc)}"

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
terminar() {
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap terminar EXIT
# The screen is larger than the biggest window a case makes (1935x1095): wine clamps new windows
# to the screen. A persistent wineserver saves its start-up in every case.
# Making the prefix now and then fails on a busy machine ("could not load kernel32.dll") before
# any test runs: that is wine's set-up, not the host, so it is made again in a fresh folder.
timeout 900 xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
    for intento in 1 2 3; do
        if timeout 300 wineboot -i && timeout 120 wineserver -w; then
            break
        fi
        echo "== el prefijo de wine no se creó (intento $intento de 3)" >&2
        timeout 30 wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX" && mkdir -m 700 "$WINEPREFIX"
        [ "$intento" = 3 ] && exit 1
    done
    wineserver -p && ctest --test-dir build-win --output-on-failure --timeout 120'
