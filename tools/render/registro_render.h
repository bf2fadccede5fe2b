#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tvx::test {
class EscenaDemo;
class ServidorFalso;
} // namespace tvx::test

namespace tvx::render {

// Builds what is to be drawn and returns the widget to grab. `ventana` is a shown, themed
// 1280 by 720 main window that the render may fill or open dialogs over; it is deleted after
// the grab, and so is the returned widget when it has no parent.
using FuncionRender = std::function<QWidget *(QWidget *ventana)>;

bool registrar(const QString &nombre, FuncionRender funcion);
const QMap<QString, FuncionRender> &renders();

// A page-sized host for pieces: a scrollable column on the window's background.
QWidget *columnaDePagina(QWidget *ventana, int ancho = 1000);

// Puts `pagina` in `ventana`, filling it edge to edge, and returns it.
QWidget *llenarVentana(QWidget *ventana, QWidget *pagina);
template <class W> W *llenarVentana(QWidget *ventana, W *pagina)
{
    llenarVentana(ventana, static_cast<QWidget *>(pagina));
    return pagina;
}

// Turns the event loop until `condicion` holds or `msMaximo` pass; says whether it held.
bool esperarHasta(const std::function<bool()> &condicion, int msMaximo = 5000);

// A render's scene, living as long as `ventana`: the shared demo scene (a fake server, the
// client's stores kept away from the user's, a stored sign-in unless told) and, when asked, the
// active time zone and a fixed clock; the clock is given back when the window goes. A render file
// adds its own answers to `servidor()`.
class Escenario : public QObject
{
public:
    struct Opciones
    {
        QString idEmpresa = QStringLiteral("12");
        bool conSesion = true;
        QString zonaHoraria = {};              // empty: left as it is
        std::function<QDateTime()> reloj = {}; // empty: the system's
    };

    explicit Escenario(QWidget *ventana);
    Escenario(QWidget *ventana, Opciones opciones);
    ~Escenario() override;

    test::ServidorFalso &servidor() const;
    test::EscenaDemo &escena() const { return *_escena; }
    // Keeps `pieza` (e.g. a fake server's state that its answers need) as long as the scene.
    void conservar(std::shared_ptr<void> pieza) { _conservadas.push_back(std::move(pieza)); }

private:
    test::EscenaDemo *_escena;
    bool _conReloj = false;
    std::vector<std::shared_ptr<void>> _conservadas;
};

// The fake server of a plain `Escenario` on `ventana`.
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
