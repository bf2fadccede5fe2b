#!/usr/bin/env bash
# Installs the Debian packages that are missing. Asks apt (as root) only when one is missing, so a
# machine that has them all starts without network or root.
#   bash scripts/dependencias.sh        what the build, the app and every test need
#   bash scripts/dependencias.sh app    only what building and running the app and the demo
#                                       server need (scripts/ejecutar.sh)
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
# The app and the demo server: the toolchain, Qt and the libraries they link, the fonts the app
# draws with and the keyring its sessions are kept in.
paquetes_app=(
    build-essential cmake ninja-build mold pkg-config git ca-certificates python3
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
    qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n
    qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev libxlsxwriter-dev libzip-dev
    libssl-dev openssl libcurl4-openssl-dev libsimdjson-dev
    fonts-liberation2 fonts-dejavu-core fonts-noto-color-emoji
    gnome-keyring dbus
)
# Only the tests: readers of what the app writes (PDF, XLSX, QR codes), the headless keyring and
# display (with XTest for the benchmarks' clicks and keys), the Windows host's cross-build and
# its run under wine, and the load of scripts/estres.sh and scripts/medir.sh.
paquetes_pruebas=(
    poppler-utils python3-openpyxl libreoffice-calc-nogui
    dbus-x11 libsecret-tools
    xvfb xauth libxtst-dev
    zbar-tools qrencode
    doctest-dev icoutils g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    stress-ng
)
case "${1:-todo}" in
app) paquetes=("${paquetes_app[@]}") ;;
todo) paquetes=("${paquetes_app[@]}" "${paquetes_pruebas[@]}") ;;
*)
    echo "Uso: bash scripts/dependencias.sh [app]" >&2
    exit 2
    ;;
esac
# One dpkg-query for all of them; a package it does not know is missing too.
instalados=" $(dpkg-query -W -f='${Package}=${db:Status-Status} ' "${paquetes[@]}" 2>/dev/null || true)"
faltan=()
for paquete in "${paquetes[@]}"; do
    if [[ "$instalados" != *" $paquete=installed "* ]]; then faltan+=("$paquete"); fi
done
if [ ${#faltan[@]} -eq 0 ]; then
    echo "Paquetes de Debian: ya están todos instalados."
    exit 0
fi
echo "Instalando ${#faltan[@]} paquete(s) de Debian que faltan: ${faltan[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${faltan[@]}"
