#!/usr/bin/python3
# An assistive client on the accessibility bus, for scripts/probar_lector_pantalla.sh.
#   lector_pantalla.py leer              reads every report's source, as a screen reader does
#   lector_pantalla.py conducir PASO...  signs in and runs the steps with the mouse and keyboard
# Steps: "rol:nombre" clicks a shown object; "campo:N|texto" types into the dialog's Nth text
# field; "demora:S" makes the demo server answer writes S seconds late; "dormir:S"; "arbol".
import json
import os
import subprocess
import sys
import threading
import time
import urllib.request

import pyatspi

APP = os.environ.get('LECTOR_APP', 'tovaral')
SERVIDOR = os.environ.get('LECTOR_SERVIDOR', 'http://127.0.0.1:8000')


def leer(obj, hondo=0):
    """What a reader asks of an object and of what is around it; errors are the object's end."""
    if obj is None:
        return
    try:
        obj.name, obj.description, obj.getRole(), obj.getState().getStates()
        obj.getRelationSet()
        for i in range(min(obj.childCount, 50)):
            hijo = obj.getChildAtIndex(i)
            if hijo is not None:
                leer(hijo, hondo + 1) if hondo < 1 else (hijo.name, hijo.getRole())
        padre = obj.parent
        if padre is not None:
            padre.name, padre.getRole(), padre.childCount
        for consulta in (lambda: obj.queryText().getText(0, -1),
                         lambda: obj.queryValue().currentValue,
                         lambda: [obj.queryAction().getName(i)
                                  for i in range(obj.queryAction().nActions)],
                         lambda: obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)):
            try:
                consulta()
            except Exception:
                pass
    except Exception:
        pass


def aplicacion():
    escritorio = pyatspi.Registry.getDesktop(0)
    for i in range(escritorio.childCount):
        app = escritorio.getChildAtIndex(i)
        if app is not None and app.name and APP in app.name.lower():
            return app
    return None


def recorrer(obj, lista, hondo=0):
    if obj is None or hondo > 40:
        return lista
    try:
        lista.append(obj)
        for i in range(obj.childCount):
            recorrer(obj.getChildAtIndex(i), lista, hondo + 1)
    except Exception:
        pass
    return lista


def mostrados(rol=None, nombre=None, raiz=None):
    salida = []
    for obj in recorrer(raiz or aplicacion(), []):
        try:
            if (obj.getState().contains(pyatspi.STATE_SHOWING)
                    and (rol is None or obj.getRoleName() == rol)
                    and (nombre is None or obj.name == nombre)):
                salida.append(obj)
        except Exception:
            pass
    return salida


def arbol():
    for obj in mostrados():
        try:
            print('  ', obj.getRoleName(), repr(obj.name), flush=True)
        except Exception:
            pass


def esperar(rol, nombre, segundos=30):
    fin = time.time() + segundos
    while time.time() < fin:
        hallados = mostrados(rol, nombre)
        if hallados:
            return hallados[0]
        time.sleep(0.3)
    print('no está:', rol, nombre, flush=True)
    arbol()
    sys.exit(1)


def clic(obj):
    print('clic', obj.getRoleName(), repr(obj.name), flush=True)
    caja = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(caja.x + caja.width // 2),
                    str(caja.y + caja.height // 2), 'click', '1'], check=True)


def teclear(obj, texto):
    clic(obj)
    time.sleep(0.2)
    subprocess.run(['xdotool', 'type', '--delay', '5', texto], check=True)


def demorar(segundos):
    # Its own answer comes late too: nobody waits for it.
    pedido = urllib.request.Request(
        SERVIDOR + '/prueba/escrituras-tardias', method='POST',
        data=json.dumps({'segundos': segundos}).encode(),
        headers={'Content-Type': 'application/json'})
    threading.Thread(target=lambda: urllib.request.urlopen(pedido, timeout=segundos + 5).read(),
                     daemon=True).start()
    time.sleep(0.5)


def conducir(pasos):
    # The keyring keeps an earlier sign-in: then the app opens signed in.
    esperar('push button', None)
    time.sleep(2)
    if not mostrados('push button', 'Cerrar sesión'):
        teclear(esperar('text', ''), os.environ.get('LECTOR_EMAIL', 'admin@refaccionaria-demo.mx'))
        teclear(esperar('password text', ''), os.environ.get('LECTOR_CLAVE', 'demo1234'))
        clic(esperar('push button', 'Iniciar sesión'))
    esperar('push button', 'Cerrar sesión')
    for paso in pasos:
        tipo, _, resto = paso.partition(':')
        if tipo == 'dormir':
            time.sleep(float(resto))
        elif tipo == 'demora':
            demorar(int(resto))
        elif tipo == 'arbol':
            arbol()
        elif tipo == 'campo':
            numero, texto = resto.split('|', 1)
            campos = mostrados('text', None, esperar('dialog', None))
            teclear(campos[int(numero)], texto)
        else:
            clic(esperar(tipo, resto))
        time.sleep(1)


def escuchar():
    from gi.repository import GLib

    def al_reporte(evento):
        leer(evento.source)

    for clase in ('object:', 'focus:', 'window:'):
        pyatspi.Registry.registerEventListener(al_reporte, clase)

    def releer():
        # A reader walks the windows again now and then.
        for obj in recorrer(aplicacion(), [])[:400]:
            leer(obj, 1)
        return True

    GLib.timeout_add(700, releer)
    print('lector listo', flush=True)
    pyatspi.Registry.start()


if __name__ == '__main__':
    if sys.argv[1:2] == ['conducir']:
        conducir(sys.argv[2:])
    else:
        escuchar()
