#!/usr/bin/env bash
# Installs what is missing, builds and starts the app.
# Without TOVARAL_API_BASE_URL the app talks to the demo server, which this script starts in the
# background and stops when the app closes. With it, the app is built for that server alone.
# Each mode builds its own tree without the tests (build-demo, build-servidor): the first build
# takes a while, later starts only rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the app and the demo server need: the tests' packages are scripts/probar.sh's.
if [ "${SKIP_DEPS:-0}" != "1" ]; then bash scripts/dependencias.sh app; fi

decir() { echo "==> $*" >&2; }

# Configures the tree only when it is new or was configured for another server.
preparar() {
    local dir=$1 url=$2
    shift 2
    if [ -f "$dir/CMakeCache.txt" ] &&
        grep -qxF "TOVARAL_API_BASE_URL:STRING=$url" "$dir/CMakeCache.txt"; then
        return
    fi
    decir "Configurando $dir para $url"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARAL_UNITY=ON \
        -DTOVARAL_BUILD_TESTS=OFF -DTOVARAL_BUILD_RENDER=OFF -DTOVARAL_API_BASE_URL="$url" "$@" >/dev/null
}

compilar() {
    local dir=$1
    shift
    if [ -x "$dir/host/tovaral_frontend" ]; then
        decir "Compilando lo que cambió en $dir ($*)"
    else
        decir "Primera compilación de $dir ($*): unos 15 minutos en una máquina de 8 núcleos;" \
            "las siguientes solo recompilan lo que cambió"
    fi
    cmake --build "$dir" --parallel "$(nproc)" --target "$@"
}

if [ -n "${TOVARAL_API_BASE_URL:-}" ]; then
    preparar build-servidor "$TOVARAL_API_BASE_URL"
    compilar build-servidor tovaral_frontend
    decir "Abriendo la app contra $TOVARAL_API_BASE_URL"
    exec ./build-servidor/host/tovaral_frontend "$@"
fi

puerto_demo=8765
preparar build-demo "http://127.0.0.1:$puerto_demo" -DTOVARAL_BUILD_DEMO=ON
compilar build-demo tovaral_frontend tovaral_servidor_demo

datos_demo="${XDG_DATA_HOME:-$HOME/.local/share}/tovaral_servidor_demo"
# Another copy's server on the port would answer for ours: the app must talk to the one started
# here, so a busy port stops the start.
if (exec 3<>"/dev/tcp/127.0.0.1/$puerto_demo") 2>/dev/null; then
    echo "El puerto $puerto_demo ya está ocupado (¿hay otra copia de la app abierta?). Ciérrala" \
        "e intenta de nuevo." >&2
    exit 1
fi
mkdir -p "$datos_demo"
salida_demo="$datos_demo/servidor.log"
decir "Arrancando el servidor demo en el puerto $puerto_demo (solicitudes en $datos_demo/solicitudes.log)"
./build-demo/tools/servidor_demo/tovaral_servidor_demo --puerto "$puerto_demo" --datos "$datos_demo" \
    >"$salida_demo" 2>&1 &
demo=$!
detener_demo() {
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
}
trap detener_demo EXIT
trap 'exit 130' INT TERM HUP

# A fresh data folder is seeded before the server listens. It is ready when it says it listens:
# that line comes from the process started here, never from another one on the same port.
listo=0
for _ in $(seq 1 600); do
    if grep -q "^Servidor demo escuchando en http://127.0.0.1:$puerto_demo" "$salida_demo"; then
        listo=1
        break
    fi
    if ! kill -0 "$demo" 2>/dev/null; then
        if grep -q "listen\|escuchar" "$salida_demo"; then
            echo "El puerto $puerto_demo está ocupado (¿hay otra copia de la app abierta?)." \
                "Ciérrala e intenta de nuevo." >&2
        else
            echo "El servidor demo no arrancó; su salida está en $salida_demo" >&2
        fi
        exit 1
    fi
    sleep 0.1
done
if [ "$listo" != 1 ]; then
    echo "El servidor demo no respondió en 60 s; su salida está en $salida_demo" >&2
    exit 1
fi

decir "Abriendo la app"
./build-demo/host/tovaral_frontend "$@"
