#!/usr/bin/env bash
# Installs what is needed, builds and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_DEPS:-0}" != "1" ]; then bash scripts/dependencias.sh; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target tovaral_frontend
exec ./build/host/tovaral_frontend "$@"
