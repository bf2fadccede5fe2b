#!/usr/bin/env bash
# One wine case of the Windows host: caso_wine.sh <case> <folder of the programs>
# Runs under the prefix and display that scripts/probar_windows.sh prepared.
set -euo pipefail
caso=$1
bin=$2
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
traza=$temp/traza.jsonl
export LC_ALL=C.UTF-8
export TVX_TRACE="Z:$traza"

falla() {
    echo "FALLA ($caso): $*" >&2
    if [ -f "$temp/salida" ]; then echo "--- salida:" >&2; cat "$temp/salida" >&2; fi
    if [ -f "$traza" ]; then echo "--- traza:" >&2; cat "$traza" >&2; fi
    exit 1
}

# Runs a program under wine, bounded; sets $rc. Its output goes to a file: wine's own helper
# processes inherit it and may outlive the program, and ctest would wait for a pipe they hold.
correr() {
    rc=0
    timeout 60 wine "$@" >"$temp/salida" 2>&1 || rc=$?
    [ "$rc" -ne 124 ] || falla "no terminó en 60 s"
}

tiene() { grep -qF -- "$1" "$traza" || falla "falta en la traza: $1"; }
no_tiene() { ! grep -qF -- "$1" "$traza" || falla "sobra en la traza: $1"; }
# The line of the first match, to check the order of two events.
linea() { grep -nF -- "$1" "$traza" | head -1 | cut -d: -f1; }
antes() {
    local a b
    a=$(linea "$1"); b=$(linea "$2")
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ] || falla "se esperaba «$1» antes de «$2»"
}

case $caso in
binario)
    volcado=$(x86_64-w64-mingw32-objdump -p "$bin/tovaral_frontend.exe")
    for esperado in "(PE32+)" "(Windows GUI)" "DLL Name: tovaral_app.dll" "DLL Name: tovaral_audio.dll" \
        "DLL Name: tovaral_impresion.dll" "DLL Name: tovaral_compartir.dll" "DLL Name: tovaral_enlaces.dll"; do
        grep -qF -- "$esperado" <<<"$volcado" || falla "objdump no muestra $esperado"
    done
    ! grep -qiE "DLL Name: lib(gcc|stdc|winpthread)" <<<"$volcado" || falla "depende del runtime del compilador"
    recursos=$(wrestool -l "$bin/tovaral_frontend.exe")
    grep -q -- "--type=14 --name=101 " <<<"$recursos" || falla "sin grupo de iconos 101"
    [ "$(grep -c -- "--type=3 " <<<"$recursos")" -eq 7 ] || falla "no son siete imágenes de icono"
    grep -q -- "--type=16 --name=1 " <<<"$recursos" || falla "sin bloque de versión"
    grep -q -- "--type=24 --name=1 " <<<"$recursos" || falla "sin manifiesto 1"
    wrestool -x --type=group_icon --name=101 "$bin/tovaral_frontend.exe" -o "$temp/icono.ico"
    tamanos=$(icotool -l "$temp/icono.ico" | sed -E 's/.*--width=([0-9]+).*--bit-depth=([0-9]+).*/\1x\2/' | sort -n | tr '\n' ' ')
    [ "$tamanos" = "16x32 24x32 32x32 48x32 64x32 128x32 256x32 " ] || falla "tamaños del icono: $tamanos"
    ;;
sonda)
    correr "$bin/sonda.exe" "$bin/tovaral_frontend.exe"
    [ "$rc" -eq 0 ] || falla "la sonda salió con $rc"
    salida=$(tr -d '\r' <"$temp/salida")
    for esperado in "ProductName=Tovaral" "FileDescription=Tovaral" "InternalName=Tovaral" \
        "OriginalFilename=tovaral_frontend.exe" "FileVersion=1.0.1+2" "ProductVersion=1.0.1+2" \
        "FixedFileVersion=1.0.1.2" "FixedProductVersion=1.0.1.2" "Translation=040904e4" \
        ">PerMonitorV2<" 'level="asInvoker"' 'uiAccess="false"' \
        'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
        grep -qF -- "$esperado" <<<"$salida" || falla "la sonda no lee $esperado: $salida"
    done
    ;;
utilidades)
    correr "$bin/tst_host_utilidades.exe" uno "dos tres" ñ
    [ "$rc" -eq 0 ] || falla "tst_host_utilidades.exe salió con $rc"
    ;;
dpi)
    TVX_STUB_DPI=144 TVX_STUB_SCRIPT="frame;post:WM_CLOSE" correr "$bin/tovaral_frontend.exe"
    [ "$rc" -eq 0 ] || falla "código de salida $rc"
    tiene '"ev":"dpi","valor":144'
    tiene '"ev":"redibujar","visible":false,"ventana":[15,15,1935,1095]'
    tiene '"ev":"cuadro","visible":true,"ventana":[15,15,1935,1095]'
    # The view fills the client area.
    cuadro=$(grep -F '"ev":"cuadro"' "$traza")
    cliente=$(sed -E 's/.*"cliente":\[([0-9,]+)\].*/\1/' <<<"$cuadro")
    vista=$(sed -E 's/.*"vista":\[([0-9,]+)\].*/\1/' <<<"$cuadro")
    [ "$cliente" = "$vista" ] || falla "vista $vista, cliente $cliente"
    crear=$(grep -F '"ev":"crear"' "$traza")
    grep -qF "\"ancho\":$(cut -d, -f3 <<<"$cliente"),\"alto\":$(cut -d, -f4 <<<"$cliente")" <<<"$crear" \
        || falla "el controlador no se creó del tamaño del cliente"
    grep -qiF 'data\\recursos"' <<<"$crear" || falla "assets fuera de la carpeta data del programa"
    antes '"nombre":"tovaral_audio"' '"nombre":"tovaral_impresion"'
    antes '"nombre":"tovaral_impresion"' '"nombre":"tovaral_compartir"'
    antes '"nombre":"tovaral_compartir"' '"nombre":"tovaral_enlaces"'
    antes '"ev":"plugin","nombre":"tovaral_enlaces"' '"ev":"foco"'
    antes '"ev":"redibujar"' '"ev":"cuadro"'
    [ "$(tail -1 "$traza")" = '{"ev":"destruir"}' ] || falla "no termina con destruir"
    ;;
argumentos)
    TVX_STUB_SCRIPT="post:WM_CLOSE" correr "$bin/tovaral_frontend.exe" uno "dos tres" ñ
    [ "$rc" -eq 0 ] || falla "código de salida $rc"
    tiene '"argumentos":["uno","dos tres","ñ"]'
    ;;
tema)
    correr reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
        /v AppsUseLightTheme /t REG_DWORD /d 0 /f
    [ "$rc" -eq 0 ] || falla "reg add salió con $rc"
    TVX_STUB_SCRIPT="frame;reg:AppsUseLightTheme=1;send:WM_DWMCOLORIZATIONCOLORCHANGED;send:WM_FONTCHANGE;post:WM_CLOSE" \
        correr "$bin/tovaral_frontend_trazado.exe"
    [ "$rc" -eq 0 ] || falla "código de salida $rc"
    tiene '"ev":"reg","valor":"AppsUseLightTheme","rc":0,"dato":0'
    tiene '"ev":"dwm","atributo":20,"valor":1,"bytes":4'
    tiene '"ev":"dwm","atributo":20,"valor":0,"bytes":4'
    antes '"atributo":20,"valor":1' '"ev":"registro"'
    antes '"ev":"registro"' '"atributo":20,"valor":0'
    antes '"msg":"WM_FONTCHANGE"' '"ev":"fuentes"'
    ;;
reclamado)
    TVX_STUB_HANDLE=WM_FONTCHANGE TVX_STUB_SCRIPT="frame;send:WM_FONTCHANGE;post:WM_CLOSE" \
        correr "$bin/tovaral_frontend.exe"
    [ "$rc" -eq 0 ] || falla "código de salida $rc"
    tiene '"ev":"enviado","msg":"WM_FONTCHANGE","resultado":7'
    no_tiene '"ev":"fuentes"'
    ;;
sin_vista)
    TVX_STUB_NO_VIEW=1 correr "$bin/tovaral_frontend.exe"
    [ "$rc" -eq 1 ] || falla "código de salida $rc, se esperaba 1"
    tiene '"ev":"crear"'
    no_tiene '"ev":"registrador"'
    no_tiene '"ev":"cuadro"'
    ;;
sin_plugin)
    mkdir "$temp/programa"
    cp "$bin"/tovaral_frontend.exe "$bin"/*.dll "$temp/programa/"
    rm "$temp/programa/tovaral_compartir.dll"
    correr "$temp/programa/tovaral_frontend.exe"
    [ "$rc" -ne 0 ] || falla "arrancó sin la biblioteca de compartir"
    [ ! -f "$traza" ] || falla "el motor llegó a llamarse"
    ;;
*)
    falla "caso desconocido"
    ;;
esac
echo "ok: $caso"
