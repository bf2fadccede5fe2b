/*
 * The button, F5 and the first show all end in recargar(), which starts the derived page's
 * cargar() as a coroutine and does not wait for it. When that coroutine ends, cargaTerminada() is
 * emitted if the page still exists. The constructor leaves a stretch last in the column and the
 * reload button last in the action row, and the methods that add widgets insert just before those.
 */
#include "core/widgets/pagina_seccion.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/active_company_banner.h"
#include "core/widgets/iconos.h"
#include "core/widgets/page_header.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// A scroll bar that draws nothing while there is nothing to scroll.
class BarraConHueco : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        // Equal limits mean that the content fits: the bar keeps its width but paints nothing.
        if (maximum() > minimum())
            QScrollBar::paintEvent(evento);
    }
};

} // namespace

PaginaSeccion::PaginaSeccion(const QString &titulo, const QString &subtitulo,
                             const QString &nombreEmpresa, QWidget *padre)
    : QWidget(padre)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    raiz->addWidget(_scroll);

    auto *contenido = new QWidget;
    // It draws nothing of its own: when a list grows or shrinks, only what moved is drawn.
    contenido->setAttribute(Qt::WA_StaticContents);
    _columna = new QVBoxLayout(contenido);
    _columna->setContentsMargins(24, 24, 24, 24);
    _columna->setSpacing(16);

    auto *acciones = new QWidget;
    _acciones = new QHBoxLayout(acciones);
    _acciones->setContentsMargins(0, 0, 0, 0);
    _acciones->setSpacing(8);
    _recargar = crearBoton(u"Recargar"_s, VarianteBoton::tonal, acciones);
    _recargar->setObjectName(u"recargar"_s);
    _recargar->setIcon(icono(Icono::refrescar, QColor(colores::sobreContenedorPrimario)));
    connect(_recargar, &QPushButton::clicked, this, &PaginaSeccion::recargar);
    _acciones->addWidget(_recargar);
    _encabezado = new PageHeader(titulo, subtitulo, acciones);
    _columna->addWidget(_encabezado);
    if (!nombreEmpresa.isEmpty())
        _columna->addWidget(new ActiveCompanyBanner(nombreEmpresa));
    _columna->addStretch(1);
    _scroll->setWidget(contenido);
}

void PaginaSeccion::agregar(QWidget *widget, int estiramiento)
{
    // Before the closing stretch, which keeps short pages at the top.
    _columna->insertWidget(_columna->count() - 1, widget, estiramiento);
}

void PaginaSeccion::reservarBarra()
{
    // The scroll area deletes its former bar here, so call this before keeping a pointer or a
    // connection to that bar.
    _scroll->setVerticalScrollBar(new BarraConHueco(Qt::Vertical, _scroll));
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void PaginaSeccion::agregarAccion(QWidget *accion)
{
    // The reload button stays last: adding A and then B gives A, B, Recargar.
    _acciones->insertWidget(_acciones->count() - 1, accion);
}

void PaginaSeccion::recargar()
{
    lanzarSinEsperar(_correrCarga());
}

QCoro::Task<> PaginaSeccion::_correrCarga()
{
    // The page may be destroyed while the load is suspended; this pointer is then null and the
    // signal is skipped.
    QPointer self(this);
    co_await cargar();
    if (self)
        emit cargaTerminada();
}

void PaginaSeccion::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Show events come again each time the page returns to view, and only the first one loads.
    // Loading here rather than in the constructor also lets the virtual cargar() reach the derived
    // class.
    if (_mostrada)
        return;
    _mostrada = true;
    recargar();
}

void PaginaSeccion::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F5) {
        recargar();
        // Without the base call the event stays accepted, so F5 does not travel on to the parent
        // widget.
        return;
    }
    QWidget::keyPressEvent(evento);
}

} // namespace tvx
