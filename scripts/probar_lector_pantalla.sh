#!/usr/bin/env bash
# Saves that time out, with a screen reader reading the window on a real desktop platform: the
# app of a build tree (default build-asan) under Xvfb, on a D-Bus session with the accessibility
# bus and a keyring, against the demo server answering each save past the client's time-out,
# while scripts/lector_pantalla.py reads every report. Needs xvfb-run, dbus-run-session,
# at-spi2-core, gnome-keyring, xdotool and python3-pyatspi. Not part of the test suite.
#   bash scripts/probar_lector_pantalla.sh [build-dir]
# A test program on the same desktop, read the same way:
#   bash scripts/probar_lector_pantalla.sh --prueba build-asan/tests/pruebas_pages_1 tst_x [caso]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${LECTOR_DENTRO:-}" ]; then
    export LECTOR_DENTRO=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash "$0" "$@"
fi
prueba=()
if [ "${1:-}" = --prueba ]; then
    shift
    prueba=("$@")
    set --
fi
arbol=${1:-build-asan}

trabajo=$(mktemp -d)
pids=()
terminar() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap terminar EXIT

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# A fresh login keyring, unlocked: the app keeps the sign-in there.
export HOME="$trabajo/home" XDG_DATA_HOME="$trabajo/datos" XDG_CONFIG_HOME="$trabajo/config"
mkdir -p "$HOME"
eval "$(printf x | gnome-keyring-daemon --unlock --components=secrets)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

if [ ${#prueba[@]} -gt 0 ]; then
    LECTOR_APP=$(basename "${prueba[0]}") /usr/bin/python3 scripts/lector_pantalla.py leer \
        >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    QT_QPA_PLATFORM=xcb "${prueba[@]}"
    exit $?
fi

base=$(sed -n 's/^TOVARAL_API_BASE_URL:STRING=//p' "$arbol/CMakeCache.txt")
puerto=${base##*:}
export LECTOR_SERVIDOR=$base
"$arbol/tools/servidor_demo/tovaral_servidor_demo" --puerto "$puerto" --datos "$trabajo/demo" \
    --escrituras-tardias >"$trabajo/servidor.log" 2>&1 &
pids+=($!)
until grep -q "escuchando" "$trabajo/servidor.log"; do sleep 0.2; done

falla=0
escena() {
    local nombre=$1
    shift
    echo "== $nombre"
    "$arbol/host/tovaral_frontend" >"$trabajo/app.log" 2>&1 &
    local app=$!
    /usr/bin/python3 scripts/lector_pantalla.py leer >/dev/null 2>&1 &
    local lector=$!
    sleep 5
    /usr/bin/python3 scripts/lector_pantalla.py conducir "$@" || falla=1
    if kill -0 "$app" 2>/dev/null; then
        kill "$app"
        wait "$app" 2>/dev/null || true
    else
        wait "$app" || true
        echo "la app terminó sola:"
        cat "$trabajo/app.log"
        falla=1
    fi
    kill "$lector" 2>/dev/null || true
}

# A save whose answer comes 25 s late, then the late answer arriving.
escena "Nuevo producto" "check box:Catálogo" "push button:Nuevo producto" \
    "campo:0|Producto del lector" "campo:9|100" "campo:10|150" "campo:11|5" demora:25 \
    "push button:Crear" dormir:35 demora:0
escena "Nuevo cliente" "check box:Clientes" "push button:Nuevo cliente" \
    "campo:0|Cliente del lector" "campo:1|5512345678" demora:25 "push button:Crear" dormir:35 \
    demora:0
# An edit the reload cannot prove: the dialog stays in amber and is closed while the later look
# is due.
escena "Editar producto" "check box:Catálogo" "push button:Editar" "campo:10|199" demora:20 \
    "push button:Guardar cambios" dormir:15 "push button:Cancelar" dormir:30 demora:0
exit $falla
