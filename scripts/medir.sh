#!/usr/bin/env bash
# Builds the benchmarks in Release in a tree of their own, runs them all headless, one after the
# other, and prints one table: figure, value, goal, verdict. Each benchmark prints its figures as
# "medida<TAB>figure<TAB>value<TAB>goal<TAB>verdict" lines; one that states none is listed by its
# exit code. Exits 1 when any goal was missed or any benchmark failed.
# Usage: scripts/medir.sh [regex of benchmark names]   (MEDIR_ARBOL: build tree, MEDIR_HILOS: jobs)
# On a shared machine run it inside the build-slot wrapper, since it builds and then measures.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
arbol=${MEDIR_ARBOL:-$raiz/build-medir}
hilos=${MEDIR_HILOS:-4}
filtro=${1:-.}
export QT_QPA_PLATFORM=offscreen

mkdir -p "$arbol"
cmake -S "$raiz" -B "$arbol" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVARAL_BUILD_BENCHMARKS=ON \
    -DTOVARAL_BUILD_TESTS=ON -DTOVARAL_BUILD_RENDER=OFF >"$arbol/configurar.log" 2>&1 ||
    { cat "$arbol/configurar.log"; exit 2; }
mapfile -t bancos < <(ninja -C "$arbol" -t targets all | sed -n 's/^\(bench_[a-z0-9_]*\):.*/\1/p' |
    grep -v '_autogen' | sort -u | grep -E -- "$filtro")
if [ ${#bancos[@]} -eq 0 ]; then
    echo "no benchmark matches '$filtro'"
    exit 2
fi
cmake --build "$arbol" --parallel "$hilos" --target "${bancos[@]}" >"$arbol/construir.log" 2>&1 ||
    { tail -40 "$arbol/construir.log"; exit 2; }

salidas="$arbol/medidas"
mkdir -p "$salidas"
tabla=$(mktemp)
fallo=0
for banco in "${bancos[@]}"; do
    echo "== $banco" >&2
    timeout 1800 "$arbol/benchmarks/$banco" >"$salidas/$banco.txt" 2>"$salidas/$banco.err"
    codigo=$?
    filas=$(grep -P '^medida\t' "$salidas/$banco.txt" | cut -f2-)
    if [ -n "$filas" ]; then
        printf '%s\n' "$filas" >>"$tabla"
    fi
    if [ $codigo -ne 0 ]; then
        fallo=1
        if ! grep -qP '\tFALLA$' <<<"$filas"; then
            printf '%s\t%s\t%s\t%s\n' "$banco" "terminó con código $codigo" "-" "FALLA" >>"$tabla"
        fi
    elif [ -z "$filas" ]; then
        printf '%s\t%s\t%s\t%s\n' "$banco" "sin meta declarada" "-" "OK" >>"$tabla"
    fi
done

echo
echo "Carga de la máquina: $(uptime | sed 's/.*load average/load average/')  ($(nproc) núcleos)"
echo
{
    printf 'cifra\tvalor\tmeta\tveredicto\n'
    cat "$tabla"
} | column -t -s $'\t'
rm -f "$tabla"
echo
echo "Salida completa de cada uno en $salidas/"
exit $fallo
