/*
 * Sends clicks and keystrokes by one of two routes, chosen on each call by whether servidorX()
 * yields a connection. With one, fake XTest events are buffered, flushed to the X server and come
 * back through the app's event loop, so the caller must let that loop run before looking for their
 * effect. Without one, or when built without XTest, QTest delivers them to the widget.
 */
#include "entrada_real.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#ifdef TOVARAL_BENCH_XTEST
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace tvx::bench {

namespace {

#ifdef TOVARAL_BENCH_XTEST
// A connection of its own: the app's is Qt's, and events sent here come back to it as a
// person's do.
Display *servidorX()
{
    // Initialised on the first call and kept for the whole run, a null result included, so the
    // platform must be settled by then. The connection is shared by clicks and keys.
    static Display *const pantalla = []() -> Display * {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        Display *abierta = XOpenDisplay(nullptr);
        int evento = 0, error = 0, mayor = 0, menor = 0;
        if (abierta && !XTestQueryExtension(abierta, &evento, &error, &mayor, &menor)) {
            XCloseDisplay(abierta);
            return nullptr;
        }
        return abierta;
    }();
    return pantalla;
}

void pulsarTecla(Display *pantalla, KeySym simbolo)
{
    const KeyCode tecla = XKeysymToKeycode(pantalla, simbolo);
    // A zero keycode means the current keyboard layout has no key for the symbol; the run aborts
    // rather than typing something else.
    if (tecla == 0)
        qFatal("no key for keysym %lu", static_cast<unsigned long>(simbolo));
    // Capitals and most punctuation sit on the shifted level.
    const bool conMayuscula = XkbKeycodeToKeysym(pantalla, tecla, 0, 0) != simbolo;
    // Example: for "A" the key's unshifted symbol is "a", which differs, so Shift goes down before
    // the key and up after it; for "a" they match and Shift is left alone.
    const KeyCode mayuscula = XKeysymToKeycode(pantalla, XK_Shift_L);
    if (conMayuscula)
        XTestFakeKeyEvent(pantalla, mayuscula, True, CurrentTime);
    XTestFakeKeyEvent(pantalla, tecla, True, CurrentTime);
    XTestFakeKeyEvent(pantalla, tecla, False, CurrentTime);
    if (conMayuscula)
        XTestFakeKeyEvent(pantalla, mayuscula, False, CurrentTime);
}
#endif

} // namespace

bool entradaPorServidor()
{
#ifdef TOVARAL_BENCH_XTEST
    return servidorX() != nullptr;
#else
    return false;
#endif
}

void clicReal(QWidget *widget)
{
#ifdef TOVARAL_BENCH_XTEST
    if (Display *pantalla = servidorX()) {
        // Qt gives logical coordinates and XTest takes device pixels: at a ratio of 2, (100, 50)
        // becomes (200, 100).
        const QPoint punto =
            widget->mapToGlobal(widget->rect().center()) * widget->devicePixelRatioF();
        // Screen -1 means the one the pointer is on. The move must precede the press, which lands
        // wherever the pointer is.
        XTestFakeMotionEvent(pantalla, -1, punto.x(), punto.y(), CurrentTime);
        XTestFakeButtonEvent(pantalla, 1, True, CurrentTime);
        XTestFakeButtonEvent(pantalla, 1, False, CurrentTime);
        XFlush(pantalla);
        return;
    }
#endif
    QTest::mouseClick(widget, Qt::LeftButton);
}

void teclearReal(QWidget *destino, const QString &texto)
{
#ifdef TOVARAL_BENCH_XTEST
    // On this route destino is not consulted: the keys go to whatever window and widget hold the
    // focus.
    if (Display *pantalla = servidorX()) {
        for (const QChar letra : texto) {
            // Printable ASCII keysyms are the characters' own codes.
            if (letra.unicode() < 0x20 || letra.unicode() > 0x7e)
                qFatal("only ASCII is typed through the X server");
            pulsarTecla(pantalla, KeySym(letra.unicode()));
        }
        XFlush(pantalla);
        return;
    }
#endif
    QTest::keyClicks(destino, texto);
}

} // namespace tvx::bench
