#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need. Asks apt (as root) only
# when one is missing, so a machine that has them all starts without network or root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
paquetes=(
    build-essential cmake ninja-build mold pkg-config git ca-certificates
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
    qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n
    qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev libxlsxwriter-dev libzip-dev
    libssl-dev openssl libcurl4-openssl-dev
    fonts-liberation2 fonts-dejavu-core fonts-noto-color-emoji poppler-utils
    python3-openpyxl libreoffice-calc-nogui
    gnome-keyring dbus dbus-x11 libsecret-tools
    xvfb xauth
    zbar-tools qrencode
    doctest-dev icoutils g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)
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
