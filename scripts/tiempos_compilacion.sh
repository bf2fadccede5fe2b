#!/usr/bin/env bash
# Where the last build spent its time, read from ninja's log: the ten slowest units and the sum
# of every step. A step's time is its wall time, which equals its CPU time when the machine has a
# free core per job (compilers are single-threaded), so measure with few jobs on a quiet machine.
#   bash scripts/tiempos_compilacion.sh [build-dir] [count]
#   TODO=1 ...   counts the newest entry of every output instead of only the last build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
n=${2:-10}
log=$dir/.ninja_log
if [ ! -f "$log" ]; then
    echo "No $log: build first (cmake -G Ninja)." >&2
    exit 1
fi
datos=$(awk -v todo="${TODO:-0}" '
    BEGIN { FS = "\t"; corrida = 0; visto = 0 }
    /^#/ { next }
    {
        # A new run of ninja starts its clock again at zero.
        if (hay && $2 + 0 < ultimo) corrida++
        hay = 1; ultimo = $2 + 0
        if (todo != 1 && corrida != visto) { delete dur; delete cmd; visto = corrida }
        dur[$4] = ($2 - $1) / 1000.0
        cmd[$4] = $5
    }
    END {
        for (s in dur) {
            # Steps with several outputs (one command) count once.
            if (cmd[s] in contado) continue
            contado[cmd[s]] = 1
            printf "%s\t%.3f\t%s\n", (s ~ /\.(o|obj|gch|pch)$/ ? "U" : "P"), dur[s], s
        }
    }
' "$log")
if [ -z "$datos" ]; then
    echo "The last build ran no step." >&2
    exit 0
fi
echo "Slowest compile units ($dir):"
printf '%s\n' "$datos" | awk -F'\t' '$1 == "U"' | sort -t$'\t' -k2,2rn | head -n "$n" |
    awk -F'\t' '{ printf "%8.1f s  %s\n", $2, $3 }'
printf '%s\n' "$datos" | awk -F'\t' -v alcance="${TODO:-0}" '
    { total += $2; if ($1 == "U") { unidades++; compilar += $2 } }
    END {
        printf "Compiling: %.1f s in %d units. All steps, links included: %.1f s (%.1f min)%s.\n",
               compilar, unidades, total, total / 60, (alcance == 1 ? ", every output" : ", last build")
    }'
