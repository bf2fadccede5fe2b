#!/usr/bin/env bash
# Compiles app sources one by one, syntax only, without the precompiled header and the unity
# batches that the build uses: a file that builds only because a neighbour in its batch or the
# precompiled header brought an include fails here.
#   scripts/comprobar_aislados.sh [FILES…]      (all of app/ when none)
# The flags are the app library's own, read from the compile_commands.json of the tree in
# $BUILD_DIR (default: build, else build-asan). JOBS (default: nproc) files at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
arbol=${BUILD_DIR:-}
if [ -z "$arbol" ]; then
    for d in build build-asan; do
        if [ -f "$d/compile_commands.json" ]; then arbol=$d; break; fi
    done
fi
if [ -z "$arbol" ] || [ ! -f "$arbol/compile_commands.json" ]; then
    echo "comprobar_aislados: no compile_commands.json; configure a tree first (cmake -S . -B build -G Ninja)" >&2
    exit 2
fi

# The app library's command, without its output, input, dependency file and precompiled header.
banderas=$(python3 - "$arbol/compile_commands.json" <<'PY'
import json, shlex, sys
for e in json.load(open(sys.argv[1])):
    if '/app.dir/' not in e.get('output', '') and '/app.dir/' not in e.get('command', ''):
        continue
    args = shlex.split(e['command'])[1:]
    fuera, saltar = [], False
    for i, a in enumerate(args):
        if saltar:
            saltar = False
            continue
        if a in ('-o', '-c', '-include', '-MF', '-MT', '-MQ'):
            saltar = True
            continue
        if a in ('-MD', '-MMD', '-Winvalid-pch') or a.endswith('.cxx') or a.endswith('.cpp'):
            continue
        fuera.append(a)
    print(shlex.join(fuera))
    break
PY
)
if [ -z "$banderas" ]; then
    echo "comprobar_aislados: the app library is not in $arbol/compile_commands.json" >&2
    exit 2
fi
compilador=$(python3 -c 'import json,shlex,sys; print(shlex.split(json.load(open(sys.argv[1]))[0]["command"])[0])' "$arbol/compile_commands.json")

if [ $# -gt 0 ]; then
    archivos=()
    for f in "$@"; do
        case $f in
            app/*.cpp|*/app/*.cpp) archivos+=("$f") ;;
            *) ;;  # headers, tests and tools are not app sources
        esac
    done
else
    mapfile -t archivos < <(find app -name '*.cpp' | sort)
fi
if [ ${#archivos[@]} -eq 0 ]; then
    echo "comprobar_aislados: no app source among the arguments"
    exit 0
fi

registro=$(mktemp -d)
trap 'rm -rf "$registro"' EXIT
export compilador banderas registro
printf '%s\n' "${archivos[@]}" | xargs -P "${JOBS:-$(nproc)}" -I{} bash -c '
    f={}; salida="$registro/$(echo "$f" | tr / _).txt"
    # shellcheck disable=SC2086
    eval "$compilador $banderas -fsyntax-only \"\$f\"" >"$salida" 2>&1 || echo "$f" >>"$registro/fallidos"
'
if [ -f "$registro/fallidos" ]; then
    sort "$registro/fallidos" | while read -r f; do
        echo "== $f"
        head -n 30 "$registro/$(echo "$f" | tr / _).txt"
    done
    echo "comprobar_aislados: $(wc -l <"$registro/fallidos") of ${#archivos[@]} files do not compile alone"
    exit 1
fi
echo "comprobar_aislados: ${#archivos[@]} files compile alone"
