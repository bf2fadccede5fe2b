#!/usr/bin/env python3
"""Adds to a unity tree's compile_commands.json one entry per source its units include, with the
unit's command, so that clangd, clang-tidy and IDEs read every source with its real flags.
Usage: compile_commands_completo.py <compile_commands.json> <stamp file>"""
import json
import os
import re
import sys

ruta, sello = sys.argv[1], sys.argv[2]
with open(ruta, encoding="utf-8") as f:
    entradas = json.load(f)

incluida = re.compile(r'^#include "(.+\.(?:cpp|cxx|cc))"', re.M)
conocidas = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in entradas}
nuevas = []
for e in entradas:
    unidad = os.path.normpath(os.path.join(e["directory"], e["file"]))
    if "/Unity/unity_" not in unidad:
        continue
    try:
        with open(unidad, encoding="utf-8") as f:
            fuentes = incluida.findall(f.read())
    except OSError:
        continue  # not generated yet: the next build adds them
    for fuente in fuentes:
        fuente = os.path.normpath(os.path.join(os.path.dirname(unidad), fuente))
        if fuente in conocidas:
            continue
        conocidas.add(fuente)
        copia = dict(e)
        copia["file"] = fuente
        if "command" in copia:
            copia["command"] = copia["command"].replace(e["file"], fuente)
        if "arguments" in copia:
            copia["arguments"] = [fuente if a == e["file"] else a for a in copia["arguments"]]
        nuevas.append(copia)

if nuevas:
    temporal = ruta + ".tmp"
    with open(temporal, "w", encoding="utf-8") as f:
        json.dump(entradas + nuevas, f, indent=2)
    os.replace(temporal, ruta)
with open(sello, "w", encoding="utf-8") as f:
    f.write("%d\n" % len(nuevas))
