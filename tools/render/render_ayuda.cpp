// The help dialog of every section.
#include "registro_render.h"

#include "main/secciones.h"

#include <QDialog>

namespace render_ayuda {

namespace {

const bool registrados = [] {
    for (const tvx::EntradaSeccion &entrada : tvx::tablaSecciones()) {
        const tvx::Seccion seccion = entrada.seccion;
        tvx::render::registrar(
            QStringLiteral("ayuda_%1").arg(int(seccion), 2, 10, QLatin1Char('0')),
            [seccion](QWidget *ventana) -> QWidget * {
                return tvx::mostrarAyudaSeccion(ventana, seccion);
            });
    }
    return true;
}();

} // namespace

// A window too short for the longest help: the text scrolls under a fixed header.
TVX_RENDER(ayuda_21_ventana_baja)
{
    ventana->resize(900, 520);
    return tvx::mostrarAyudaSeccion(ventana, tvx::Seccion::dispositivos);
}

} // namespace render_ayuda
