#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need. Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libgl-dev \
    qt6-websockets-dev qt6-multimedia-dev libqt6svg6-dev qt6-translations-l10n \
    qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev libxlsxwriter-dev \
    libssl-dev openssl \
    fonts-liberation2 fonts-dejavu-core fonts-noto-color-emoji poppler-utils \
    python3-openpyxl \
    gnome-keyring dbus dbus-x11 libsecret-tools \
    xvfb xauth \
    zbar-tools qrencode \
    doctest-dev icoutils g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
