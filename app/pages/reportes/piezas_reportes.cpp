/*
 * Builds the widgets the report tabs are assembled from: cards, the scrolling column, the reload
 * button and the area for loaded content. The pieces are created without a parent, so each caller
 * must add what it receives to a layout, which then takes ownership. Functions that also hand back
 * an inner layout do so through a pointer that must not be null.
 */
#include "pages/reportes/piezas_reportes.h"

#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QFrame *tarjetaReporte(QVBoxLayout **columna)
{
    auto *marco = new QFrame;
    marcarComoTarjeta(marco);
    *columna = new QVBoxLayout(marco);
    (*columna)->setContentsMargins(16, 14, 16, 14);
    (*columna)->setSpacing(10);
    return marco;
}

QLabel *tituloTarjetaReporte(const QString &texto)
{
    QLabel *l = crearEtiqueta(texto);
    l->setFont(fuente(tema::textoGrande, QFont::Bold));
    return l;
}

// The inner labels have the same object names in each card, so a lookup of "valor" has to start
// from the card, which carries `nombre`.
QFrame *tarjetaCifra(const QString &valor, const QString &etiqueta, std::optional<Icono> simbolo,
                     const QString &nombre)
{
    QVBoxLayout *columna = nullptr;
    QFrame *marco = tarjetaReporte(&columna);
    marco->setObjectName(nombre);
    if (simbolo) {
        auto *imagen = new QLabel;
        imagen->setPixmap(
            pixmapIcono(*simbolo, 22, QColor(colores::primario), marco->devicePixelRatioF()));
        columna->addWidget(imagen);
    }
    auto *v = new EtiquetaRecortada(valor);
    v->setObjectName(u"valor"_s);
    v->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(v);
    QLabel *e = crearEtiqueta(etiqueta);
    e->setObjectName(u"etiqueta"_s);
    colorearEtiqueta(e, QColor(colores::textoSecundario));
    columna->addWidget(e);
    return marco;
}

// Returns the layout inside the scroll area, not the one on `tab`, so rows added by the caller
// scroll. `tab` must not have a layout yet, since Qt refuses a second one.
QVBoxLayout *lienzoReporte(QWidget *tab)
{
    auto *raiz = new QVBoxLayout(tab);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *desplazable = new QScrollArea;
    // Makes the inner widget follow the viewport's width; otherwise it would keep its own size and
    // the cards would not stretch with the tab.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto *lienzo = new QWidget;
    auto *columna = new QVBoxLayout(lienzo);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->setSpacing(12);
    desplazable->setWidget(lienzo);
    raiz->addWidget(desplazable);
    return columna;
}

QToolButton *botonRecargarReporte(QWidget *tab, std::function<void()> recargar)
{
    auto *boton = new QToolButton;
    boton->setObjectName(u"botonRecargar"_s);
    boton->setIcon(icono(Icono::refrescar, QColor(colores::textoSecundario)));
    boton->setIconSize(QSize(20, 20));
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setToolTip(u"Recargar (F5)"_s);
    // With `tab` as the context object, Qt drops the connection when the tab is destroyed, so a
    // callback that captures the tab can't run after it.
    QObject::connect(boton, &QToolButton::clicked, tab, std::move(recargar));
    return boton;
}

QWidget *zonaContenidoReporte(QVBoxLayout *columna, const QString &nombre, QVBoxLayout **interna)
{
    auto *zona = new QWidget;
    zona->setObjectName(nombre);
    *interna = new QVBoxLayout(zona);
    (*interna)->setContentsMargins(0, 0, 0, 0);
    (*interna)->setSpacing(12);
    columna->addWidget(zona);
    // The stretch keeps a short report at the top. Call this after the column's other rows are in
    // place, since a later one would land below the stretch.
    columna->addStretch(1);
    return zona;
}

} // namespace tvx
