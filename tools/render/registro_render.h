#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

namespace tvx::test {
class ServidorFalso;
}

namespace tvx::render {

// Builds what is to be drawn and returns the widget to grab. `ventana` is a shown, themed
// 1280 by 720 main window that the render may fill or open dialogs over; it is deleted after
// the grab, and so is the returned widget when it has no parent.
using FuncionRender = std::function<QWidget *(QWidget *ventana)>;

bool registrar(const QString &nombre, FuncionRender funcion);
const QMap<QString, FuncionRender> &renders();

// A page-sized host for pieces: a scrollable column on the window's background.
QWidget *columnaDePagina(QWidget *ventana, int ancho = 1000);

// Turns the event loop until `condicion` holds or `msMaximo` pass; says whether it held.
bool esperarHasta(const std::function<bool()> &condicion, int msMaximo = 5000);

// The shared scene's fake server (a stored sign-in, the client's stores kept away from the
// user's), living as long as `ventana`.
test::ServidorFalso *servidorEn(QWidget *ventana);

// The dialog of type D under `p`, once shown (or after five seconds of waiting for it).
template <class D> D *dialogoAbierto(QWidget *p)
{
    esperarHasta([&] { return p->findChild<D *>() && p->findChild<D *>()->isVisible(); });
    return p->findChild<D *>();
}

} // namespace tvx::render

// Registers a render under a file name (without ".png"):
//   TVX_RENDER(mi_pagina) { return new MiPagina(ventana); }
// A render file puts its renders and helpers in a namespace named after the file
// (render_<name>): the files are compiled a few to a unit.
#define TVX_RENDER(nombre)                                                                         \
    static QWidget *tvxRender_##nombre(QWidget *ventana);                                          \
    [[maybe_unused]] static const bool tvxRenderRegistrado_##nombre =                              \
        ::tvx::render::registrar(QStringLiteral(#nombre), &tvxRender_##nombre);                    \
    static QWidget *tvxRender_##nombre([[maybe_unused]] QWidget *ventana)
