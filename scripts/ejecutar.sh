#!/usr/bin/env bash
# Installs what is needed, builds and starts the app.
# Without TOVARAL_API_BASE_URL the app talks to the demo server, which this script starts in the
# background and stops when the app closes. With it, the app is built for that server alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_DEPS:-0}" != "1" ]; then bash scripts/dependencias.sh; fi

if [ -n "${TOVARAL_API_BASE_URL:-}" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOVARAL_API_BASE_URL="$TOVARAL_API_BASE_URL"
    cmake --build build --parallel "$(nproc)" --target tovaral_frontend
    exec ./build/host/tovaral_frontend "$@"
fi

puerto_demo=8765
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARAL_BUILD_TESTS=ON \
    -DTOVARAL_API_BASE_URL="http://127.0.0.1:$puerto_demo"
cmake --build build --parallel "$(nproc)" --target tovaral_frontend tovaral_servidor_demo

./build/tools/servidor_demo/tovaral_servidor_demo --puerto "$puerto_demo" &
demo=$!
detener_demo() {
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
}
trap detener_demo EXIT
trap 'exit 130' INT TERM HUP

# A fresh data folder is seeded before the server listens: wait until it answers.
listo=0
for _ in $(seq 1 600); do
    if ! kill -0 "$demo" 2>/dev/null; then
        echo "El servidor demo no arrancó (¿el puerto $puerto_demo está ocupado?)" >&2
        exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$puerto_demo") 2>/dev/null; then
        listo=1
        break
    fi
    sleep 0.1
done
if [ "$listo" != 1 ]; then
    echo "El servidor demo no respondió en 60 s" >&2
    exit 1
fi

./build/host/tovaral_frontend "$@"
