#!/usr/bin/env bash
# Builds the benchmarks in Release in a tree of their own, runs them one after the other and prints
# one table: figure, value, goal, verdict, and the machine's load when that benchmark started.
# Each benchmark prints its figures as "medida<TAB>figure<TAB>value<TAB>goal<TAB>verdict" lines;
# one that states none is listed by its exit code. Exits 1 when any goal was missed or any
# benchmark failed.
#
# The benchmarks draw to an Xvfb this script starts (the xcb platform, clicks and keys sent through
# the X server), as a person's screen does, and run pinned to two cores (the X server too), so that
# a figure does not depend on how many cores the machine has.
#
# Usage: scripts/medir.sh [regex of benchmark names]
#   MEDIR_ARBOL       build tree (build-medir)
#   MEDIR_HILOS       build jobs (4)
#   MEDIR_CONSTRUIDO  1: do not configure nor build, run what the tree holds
#   MEDIR_NUCLEOS     the cores the benchmarks run on (0,1)
#   MEDIR_CARGA       1: the other cores kept busy by stress-ng (at most 6 workers) meanwhile
#   MEDIR_PANTALLA    offscreen: no X server, the offscreen platform, widgets get the events
# On a shared machine run it inside the build-slot wrapper, since it builds and then measures.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
arbol=${MEDIR_ARBOL:-$raiz/build-medir}
hilos=${MEDIR_HILOS:-4}
nucleos=${MEDIR_NUCLEOS:-0,1}
filtro=${1:-.}

# What some benchmarks are run with besides no arguments: the stalls at 20,000 products judged
# over ten runs, each in a process of its own.
declare -A argumentos=(
    [bench_carga_mostrador]=$'\n20000 10'
)

if [ "${MEDIR_CONSTRUIDO:-0}" != 1 ]; then
    mkdir -p "$arbol"
    cmake -S "$raiz" -B "$arbol" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVARAL_BUILD_BENCHMARKS=ON \
        -DTOVARAL_BUILD_TESTS=ON -DTOVARAL_BUILD_RENDER=OFF >"$arbol/configurar.log" 2>&1 ||
        { cat "$arbol/configurar.log"; exit 2; }
fi
mapfile -t bancos < <(ninja -C "$arbol" -t targets all | sed -n 's/^\(bench_[a-z0-9_]*\):.*/\1/p' |
    grep -v '_autogen' | sort -u | grep -E -- "$filtro")
if [ ${#bancos[@]} -eq 0 ]; then
    echo "no benchmark matches '$filtro'"
    exit 2
fi
if [ "${MEDIR_CONSTRUIDO:-0}" != 1 ]; then
    cmake --build "$arbol" --parallel "$hilos" --target "${bancos[@]}" >"$arbol/construir.log" 2>&1 ||
        { tail -40 "$arbol/construir.log"; exit 2; }
fi

fijar=()
if command -v taskset >/dev/null; then
    fijar=(taskset -c "$nucleos")
else
    echo "taskset is missing (util-linux): the benchmarks run on every core" >&2
fi

pids_propios=()
terminar() {
    for pid in "${pids_propios[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap terminar EXIT

if [ "${MEDIR_PANTALLA:-xvfb}" = offscreen ]; then
    export QT_QPA_PLATFORM=offscreen
else
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb)"; exit 2; }
    # The server picks a free display and writes its number once it accepts clients.
    numero=$(mktemp)
    "${fijar[@]}" Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numero" 2>/dev/null &
    pids_propios+=($!)
    for _ in $(seq 100); do
        [ -s "$numero" ] && break
        sleep 0.1
    done
    [ -s "$numero" ] || { echo "Xvfb did not start"; exit 2; }
    export DISPLAY=":$(head -1 "$numero")" QT_QPA_PLATFORM=xcb
    rm -f "$numero"
fi

if [ "${MEDIR_CARGA:-0}" = 1 ]; then
    command -v stress-ng >/dev/null || { echo "stress-ng is missing (package stress-ng)"; exit 2; }
    # Every core but the benchmarks' own, six at the most: a shared machine keeps the rest.
    otros=$(seq 0 $(($(nproc) - 1)) | grep -vxF -f <(tr ',' '\n' <<<"$nucleos") | head -6 |
        paste -sd, -)
    if [ -n "$otros" ]; then
        timeout 7200 stress-ng --cpu "$(tr ',' '\n' <<<"$otros" | wc -l)" --taskset "$otros" \
            --timeout 7200s --quiet &
        pids_propios+=($!)
    fi
fi

salidas="$arbol/medidas"
mkdir -p "$salidas"
tabla=$(mktemp)
fallo=0
for banco in "${bancos[@]}"; do
    mapfile -t corridas <<<"${argumentos[$banco]:-}"
    for args in "${corridas[@]}"; do
        nombre=$banco${args:+_${args// /_}}
        carga=$(cut -d' ' -f1 /proc/loadavg)
        echo "== $banco $args (carga $carga)" >&2
        # shellcheck disable=SC2086 # the arguments are words
        timeout 1800 "${fijar[@]}" "$arbol/benchmarks/$banco" $args >"$salidas/$nombre.txt" \
            2>"$salidas/$nombre.err"
        codigo=$?
        filas=$(grep -P '^medida\t' "$salidas/$nombre.txt" | cut -f2- | sed "s/\$/\t$carga/")
        if [ -n "$filas" ]; then
            printf '%s\n' "$filas" >>"$tabla"
        fi
        if [ $codigo -ne 0 ]; then
            fallo=1
            if ! grep -qP '\tFALLA\t' <<<"$filas"; then
                printf '%s\t%s\t%s\t%s\t%s\n' "$nombre" "terminó con código $codigo" "-" "FALLA" \
                    "$carga" >>"$tabla"
            fi
        elif [ -z "$filas" ]; then
            printf '%s\t%s\t%s\t%s\t%s\n' "$nombre" "sin meta declarada" "-" "OK" "$carga" >>"$tabla"
        fi
    done
done

echo
echo "Plataforma: $QT_QPA_PLATFORM; núcleos $nucleos de $(nproc)$([ "${MEDIR_CARGA:-0}" = 1 ] &&
    echo ", los demás ocupados por stress-ng"); carga al final: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
{
    printf 'cifra\tvalor\tmeta\tveredicto\tcarga\n'
    cat "$tabla"
} | column -t -s $'\t'
rm -f "$tabla"
echo
echo "Salida completa de cada uno en $salidas/"
exit $fallo
