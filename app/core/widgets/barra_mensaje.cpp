/*
 * Shows short messages floating over a page. The public functions choose colour, title and icon
 * and all go through mostrar(), which closes the bar on screen before building the next. A bar
 * places itself, follows the page's resizes through an event filter, and ends in cerrar(), whether
 * its timer or its action button asks for it. Closing hides at once but deletes later, so
 * barraActual skips hidden bars.
 */
#include "core/widgets/barra_mensaje.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

namespace {
constexpr int margenInferior = 16;
constexpr int anchoMaximo = 560;
// Name of the dynamic property that marcarSinTapar sets and colocar reads. On a widget that never
// got it, property() gives an invalid QVariant, which toBool() reads as false.
constexpr const char *kSinTapar = "tvxSinTapar";
} // namespace

QColor colorDeMensaje(TipoMensaje tipo)
{
    switch (tipo) {
    case TipoMensaje::error:
        return QColor(colores::error);
    case TipoMensaje::exito:
        return QColor(colores::exito);
    case TipoMensaje::aviso:
        return QColor(colores::aviso);
    }
    // Reached only by a value outside the three enumerators, which is then shown as an error.
    return QColor(colores::error);
}

BarraMensaje::BarraMensaje(QWidget *pagina, const QString &titulo, const QString &texto,
                           const QColor &fondo, std::optional<Icono> icono,
                           std::chrono::milliseconds duracion)
    : QFrame(pagina), _fondo(fondo)
{
    setObjectName(QStringLiteral("tvxBarraMensaje"));
    setAttribute(Qt::WA_StyledBackground, true);
    darAspecto(this, {.fondo = fondo, .radio = 12});

    auto *fila = new QHBoxLayout(this);
    _fila = fila;
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(12);
    if (icono) {
        auto *imagen = new QLabel(this);
        imagen->setPixmap(pixmapIcono(*icono, 22, QColor(colores::blanco), devicePixelRatioF()));
        imagen->setAlignment(Qt::AlignTop);
        fila->addWidget(imagen, 0, Qt::AlignTop);
    }
    auto *columna = new QVBoxLayout;
    columna->setSpacing(2);
    if (!titulo.isEmpty()) {
        _titulo = crearEtiqueta(titulo, this);
        _titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearTexto(_titulo, QColor(colores::blanco));
        columna->addWidget(_titulo);
    }
    _texto = crearEtiqueta(texto, this);
    // Under a title the text is the smaller detail line; alone it takes the normal size.
    _texto->setFont(fuente(titulo.isEmpty() ? tema::textoNormal : tema::textoPequeno));
    colorearTexto(_texto, QColor(colores::blanco));
    columna->addWidget(_texto);
    fila->addLayout(columna, 1);

    _temporizador = new QTimer(this);
    _temporizador->setSingleShot(true);
    connect(_temporizador, &QTimer::timeout, this, &BarraMensaje::cerrar);
    _temporizador->start(duracion);

    // The bar is in no layout of the page, so nothing else would move it when the page changes
    // size.
    pagina->installEventFilter(this);
    colocar();
    // A child created on a page already on screen stays hidden until show(); raise() then puts it
    // above its siblings.
    show();
    raise();
}

QString BarraMensaje::titulo() const
{
    return _titulo ? _titulo->text() : QString();
}

QString BarraMensaje::texto() const
{
    return _texto->text();
}

QPushButton *BarraMensaje::agregarAccion(const QString &texto, std::function<void()> accion)
{
    // A bar holds one action: a second call returns the existing button and ignores the new text
    // and function.
    if (_accion)
        return _accion;
    _accion = new QPushButton(texto, this);
    _accion->setFlat(true);
    _accion->setCursor(Qt::PointingHandCursor);
    _accion->setFont(fuente(tema::textoNormal, QFont::Bold));
    darAspecto(_accion, {.fondo = QColor(Qt::transparent),
                         .texto = QColor(colores::blanco),
                         .sinBorde = true,
                         .rellenoV = 4,
                         .rellenoH = 8});
    _fila->addWidget(_accion, 0, Qt::AlignVCenter);
    connect(_accion, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        // Once only: the bar goes away with the first press.
        _accion->setEnabled(false);
        // Closing first lets the action show a bar of its own on the same page. cerrar() only
        // schedules the deletion, so this object is still there while the action is called.
        cerrar();
        if (accion)
            accion();
    });
    // The button changes the room the bar needs, so its size and place are worked out again.
    colocar();
    return _accion;
}

void BarraMensaje::cerrar()
{
    _temporizador->stop();
    hide();
    // cerrar() can run inside a click of the bar's own button, where deleting at once would
    // destroy the sender during its signal.
    deleteLater();
}

bool BarraMensaje::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == parentWidget() && evento->type() == QEvent::Resize)
        colocar();
    // The resize is only observed: the base class's answer is returned, so the page still handles
    // its event.
    return QFrame::eventFilter(objeto, evento);
}

void BarraMensaje::colocar()
{
    QWidget *pagina = parentWidget();
    // A page 1000 wide gives a bar of 560 at x = 220; one 400 wide gives 368 at x = 16. Below 32
    // the subtraction turns negative and qMax holds the width at 0.
    const int ancho = qMin(anchoMaximo, qMax(0, pagina->width() - 2 * margenInferior));
    // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
    // serves then.
    const int alto = heightForWidth(ancho) > 0 ? heightForWidth(ancho) : sizeHint().height();
    QRect lugar((pagina->width() - ancho) / 2, pagina->height() - alto - margenInferior, ancho,
                alto);
    // Above whatever the page keeps in view for the person to press (the counter's pay button).
    // Moved above one, it may meet another: again until it meets none (it only rises).
    const auto libres = pagina->findChildren<QWidget *>();
    for (bool movida = true; movida;) {
        movida = false;
        for (const QWidget *w : libres) {
            // isVisibleTo asks whether the widget would show along with the page, so placing also
            // works before the page itself is on screen.
            if (!w->property(kSinTapar).toBool() || !w->isVisibleTo(pagina))
                continue;
            const QRect ocupado(w->mapTo(pagina, QPoint(0, 0)), w->size());
            if (ocupado.intersects(lugar)) {
                // On a page 600 high, a bar 50 high starts at y = 534. A marked button whose top
                // is at 540 overlaps it, so the bar's bottom goes to 524 and the whole list is
                // checked again from the new place.
                lugar.moveBottom(ocupado.top() - margenInferior);
                movida = true;
            }
        }
    }
    setGeometry(lugar);
}

void marcarSinTapar(QWidget *widget)
{
    // This only sets the mark; it takes effect the next time a bar is placed.
    widget->setProperty(kSinTapar, true);
}

BarraMensaje *barraActual(const QWidget *pagina)
{
    if (!pagina)
        return nullptr;
    const auto barras = pagina->findChildren<BarraMensaje *>(Qt::FindDirectChildrenOnly);
    // Newest first. isHidden() is true for a bar closed but not yet deleted, and false for one
    // whose page is merely not on screen.
    for (auto it = barras.crbegin(); it != barras.crend(); ++it) {
        if (!(*it)->isHidden())
            return *it;
    }
    return nullptr;
}

namespace {
BarraMensaje *mostrar(QWidget *pagina, const QString &titulo, const QString &texto,
                      const QColor &fondo, std::optional<Icono> icono,
                      std::chrono::milliseconds duracion)
{
    // The public functions pass this null on, so a caller that adds an action must check the
    // result when its page may be null.
    if (!pagina)
        return nullptr;
    if (BarraMensaje *anterior = barraActual(pagina))
        anterior->cerrar();
    return new BarraMensaje(pagina, titulo, texto, fondo, icono, duracion);
}
} // namespace

BarraMensaje *mostrarMensaje(QWidget *pagina, const QString &texto, TipoMensaje tipo,
                             std::chrono::milliseconds duracion)
{
    return mostrar(pagina, QString(), texto, colorDeMensaje(tipo), std::nullopt, duracion);
}

BarraMensaje *mostrarMensajeEnColor(QWidget *pagina, const QString &texto, const QColor &fondo,
                                    std::chrono::milliseconds duracion)
{
    return mostrar(pagina, QString(), texto, fondo, std::nullopt, duracion);
}

BarraMensaje *mostrarMensajeAcento(QWidget *pagina, const QString &texto, TipoMensaje tipo,
                                   std::chrono::milliseconds duracion)
{
    // Only the warning shares its colour with colorDeMensaje; error and success use the accent
    // tones.
    const QColor fondo = tipo == TipoMensaje::error   ? QColor(colores::acentoRojo)
                         : tipo == TipoMensaje::aviso ? colorDeMensaje(TipoMensaje::aviso)
                                                      : QColor(colores::acentoVerde);
    return mostrar(pagina, QString(), texto, fondo, std::nullopt, duracion);
}

BarraMensaje *mostrarNotificacion(QWidget *pagina, const QString &titulo, const QString &detalle,
                                  Icono icono, const QColor &fondo,
                                  std::chrono::milliseconds duracion)
{
    return mostrar(pagina, titulo, detalle, fondo, icono, duracion);
}

} // namespace tvx

namespace tvx {

TipoMensaje tipoMensajeDeFalla(const std::exception_ptr &falla)
{
    // A write with an unknown outcome may have gone through, so it is shown as a warning and not
    // as a failure.
    return esResultadoDesconocido(falla) ? TipoMensaje::aviso : TipoMensaje::error;
}

BarraMensaje *mostrarFalla(QWidget *pagina, const std::exception_ptr &falla,
                           std::chrono::milliseconds duracion)
{
    return mostrarMensaje(pagina, mensajeDeError(falla), tipoMensajeDeFalla(falla), duracion);
}

} // namespace tvx
