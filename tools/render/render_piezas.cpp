// The page pieces: a section page's frame, the load states, the tinted boxes, chips and pills.
#include "registro_render.h"

#include "core/widgets/caja_aviso.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/pagina_seccion.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tvx;

namespace render_piezas {

namespace {

// Returns a new card on each call, because a widget can have only one parent and each EstadoCarga
// needs its own content.
QWidget *listaDeEjemplo()
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    for (const char *nombre : {"Balatas delanteras", "Filtro de aire", "Aceite 5W-30"})
        columna->addWidget(crearEtiqueta(QString::fromUtf8(nombre)));
    return new SectionCard(contenido);
}

// A section page whose load has already failed once over a loaded list.
class PaginaDeEjemplo : public PaginaSeccion
{
public:
    PaginaDeEjemplo()
        : PaginaSeccion(QStringLiteral("Proveedores"), QStringLiteral("A quién le compras"),
                        QStringLiteral("Refaccionaria El Pistón"))
    {
        _estado = new EstadoCarga(listaDeEjemplo());
        agregar(_estado);
        // The order matters: the content is shown first, so the error arrives over a list that is
        // already loaded. An error with no earlier content is drawn in piezas_estados_y_avisos.
        _estado->mostrarContenido();
        _estado->mostrarError(QStringLiteral("No se pudo conectar con el servidor."));
    }

protected:
    // Finishes at once without touching _estado, so a load started by the base class cannot
    // replace the state set in the constructor.
    QCoro::Task<> cargar() override { co_return; }

private:
    // A plain pointer that this class does not delete; the widget is handed to the page through
    // agregar.
    EstadoCarga *_estado;
};

} // namespace

TVX_RENDER(piezas_pagina_seccion)
{
    auto *pagina = render::llenarVentana(ventana, new PaginaDeEjemplo);
    ventana->resize(900, 560);
    return pagina;
}

TVX_RENDER(piezas_estados_y_avisos)
{
    QWidget *pagina = render::columnaDePagina(ventana, 640);
    auto *columna = static_cast<QVBoxLayout *>(pagina->layout());

    // No state is set on this one, so it is drawn just as it is constructed, which is the loading
    // case.
    auto *cargando = new EstadoCarga(listaDeEjemplo());
    columna->addWidget(cargando);
    auto *error = new EstadoCarga(listaDeEjemplo());
    // Here the error comes without mostrarContenido before it, as in a first load that fails.
    error->mostrarError(QStringLiteral("No se pudieron cargar los proveedores."));
    columna->addWidget(error);
    auto *vacio = new EstadoCarga(listaDeEjemplo());
    vacio->mostrarVacio(QStringLiteral("Todavía no hay proveedores."));
    columna->addWidget(vacio);

    // The texts are plain char literals with accents, so they must go through fromUtf8 below to be
    // read correctly.
    const QList<std::pair<CajaAviso::Tipo, const char *>> cajas = {
        {CajaAviso::Tipo::error, "Email o contraseña incorrectos."},
        {CajaAviso::Tipo::exito, "Te reenviamos un código nuevo a tu correo."},
        {CajaAviso::Tipo::aviso, "El PIN caduca en 3 días: cámbialo desde Seguridad de mi "
                                 "cuenta para no quedarte fuera en caja."},
    };
    for (const auto &[tipo, texto] : cajas) {
        auto *caja = new CajaAviso(tipo);
        // The box is built with only its type; its text arrives here, before it joins the column.
        caja->mostrar(QString::fromUtf8(texto));
        columna->addWidget(caja);
    }

    auto *fila = new QHBoxLayout;
    fila->addWidget(new InfoChip(Icono::caja, QStringLiteral("12 productos")));
    // The flag marks the chosen chip, so the pair shows both states side by side.
    fila->addWidget(crearChipEleccion(QStringLiteral("Público general"), true));
    fila->addWidget(crearChipEleccion(QStringLiteral("Mayoreo"), false));
    fila->addWidget(crearPildora(QStringLiteral("Mayoreo (-10%)")));
    // The stretch takes the spare width, which keeps the chips together on the left.
    fila->addStretch(1);
    columna->addLayout(fila);
    columna->addWidget(
        crearCampoEtiquetado(QStringLiteral("Descuento total ($)"), new QLineEdit(QStringLiteral("0"))));
    return pagina;
}

} // namespace render_piezas
