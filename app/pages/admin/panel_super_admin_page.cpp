/*
 * Builds the operator's panel, loads its three parts together and paints them. The constructor
 * either stops at a notice or builds all widgets through _crearPanel and then starts _cargar,
 * which the refresh and retry buttons start again. _cargar launches three requests, reunir joins
 * them into one DatosPanel, and the callback stores the parts in the page's members before
 * _pintarContenido draws them. The errors go through a list model and a painting delegate, the
 * companies into a plain table. Paging repaints the table from the stored list and sends no
 * request.
 */
#include "pages/admin/panel_super_admin_page.h"

#include "core/network/network_exception.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kPatronFecha = u"dd/MM/yyyy"_s;

// A rounded box whose border is its colour at 30 % opacity.
class MarcoTenido : public QFrame
{
public:
    explicit MarcoTenido(QRgb color, QWidget *padre = nullptr) : QFrame(padre), _color(color) {}
    void establecerColor(QRgb color)
    {
        _color = color;
        // Setting the colour does not redraw by itself; without this call the card would keep its
        // old tint until something else caused a paint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colorConOpacidad(_color, 0.3), 1));
        p.setBrush(colorConOpacidad(_color, 0.06));
        // A one-pixel pen is centred on the path, so the half-pixel inset keeps the stroke on
        // whole pixels and inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and
        // the stroke covers 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QRgb _color;
};

// ---- the error rows: painted, only those on screen ------------------------------------------

enum RolError {
    // Numbering starts after Qt::UserRole so these values cannot clash with Qt's own roles.
    // ModeloErrores answers them and DelegadoError asks for them, so a new piece of a row needs a
    // change in both.
    rolOrigen = Qt::UserRole + 1,
    rolColorOrigen,
    rolTitulo,
    rolMensaje,
    rolVeces,
};

// Holds its own list of errors and turns each one into ready-made strings and a colour, which
// leaves the delegate with layout and painting alone. The list is replaced whole, never edited row
// by row.
class ModeloErrores : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void establecer(QList<RegistroErrorItem> errores)
    {
        // The swap must stay between the two reset calls: they tell the view to drop what it knows
        // about the old rows, which may no longer exist in a shorter list.
        beginResetModel();
        _errores = std::move(errores);
        endResetModel();
    }

    int rowCount(const QModelIndex &padre = {}) const override
    {
        // In a flat list a valid parent is itself a row, and rows have no children, hence 0.
        return padre.isValid() ? 0 : int(_errores.size());
    }

    QVariant data(const QModelIndex &indice, int rol) const override
    {
        // An invalid index or a row past the end gives an empty value, which keeps the at() below
        // within its range.
        if (!indice.isValid() || indice.row() >= _errores.size())
            return {};
        const RegistroErrorItem &e = _errores.at(indice.row());
        switch (rol) {
        case rolOrigen:
            return e.origen;
        case rolColorOrigen:
            return QColor(e.origen == u"cliente_escritorio"_s ? colores::informacion : colores::aviso);
        // The display role shares the title, so code that asks for an item's ordinary text gets
        // the same words as the painted row. A type "ValueError" with the route "/ventas" reads
        // "ValueError — /ventas"; without a route it is the type alone.
        case Qt::DisplayRole:
        case rolTitulo:
            return e.ruta ? e.tipoExcepcion + u" — "_s + *e.ruta : e.tipoExcepcion;
        case rolMensaje:
            return e.mensaje.value_or(QString());
        case rolVeces:
            // A single occurrence gives an empty string, which the delegate takes as a sign to
            // draw no counter and to leave its width to the title.
            return e.veces > 1 ? u"×"_s + formatearEntero(e.veces) : QString();
        default:
            return {};
        }
    }

private:
    QList<RegistroErrorItem> _errores;
};

// Up to `lineas` lines of `texto` within `ancho`, the last one ending in an ellipsis when cut.
QStringList cortarEnLineas(const QString &texto, const QFont &letra, qreal ancho, int lineas)
{
    // Lets QTextLayout find the line breaks, then cuts the strings out of the original text by
    // position. A text that needs fewer lines than allowed gives a shorter list, so callers loop
    // over the result and do not count on `lineas` entries.
    QStringList resultado;
    QTextLayout disposicion(texto, letra);
    disposicion.beginLayout();
    const QFontMetricsF medidas(letra);
    for (int i = 0; i < lineas; ++i) {
        QTextLine linea = disposicion.createLine();
        if (!linea.isValid())
            break;
        // Setting the width is what breaks the line; textLength() has no useful value before it.
        linea.setLineWidth(ancho);
        if (i == lineas - 1) {
            // The last allowed line takes all the remaining text, not just its own part, and
            // elidedText cuts that to the width. With two lines allowed and text enough for three,
            // the first is kept as it wrapped and the second ends in an ellipsis.
            resultado.append(medidas.elidedText(texto.mid(linea.textStart()), Qt::ElideRight, ancho));
            break;
        }
        resultado.append(texto.mid(linea.textStart(), linea.textLength()).trimmed());
    }
    disposicion.endLayout();
    return resultado;
}

// Paints one error row: origin chip on the left, counter on the right, and between them the title
// with the message under it. The two sides are measured first because the middle gets the width
// they leave.
class DelegadoError : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row height is also the unit by which _pintarContenido sizes the list, so both follow a
    // change made here. Removing 8 pixels above and below leaves 60 for the content.
    static constexpr int alto = 76;

    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &) const override
    {
        return QSize(opcion.rect.width(), alto);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        // The painter is shared with the rows that follow; save and the restore at the end keep
        // this row's pen, brush, font and render hint from leaking into them.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect area = opcion.rect.adjusted(4, 8, -4, -8);
        const QFont chico = fuente(tema::textoPequeno - 1, QFont::Bold);
        const QString origen = indice.data(rolOrigen).toString();
        const QColor colorOrigen = indice.data(rolColorOrigen).value<QColor>();
        const QFontMetrics medidasChico(chico);
        // The text width plus 22 for padding, with a ceiling of 160 so a long origin cannot
        // squeeze the title out: 50 pixels of text give a chip of 72, while 200 give 160 and an
        // elided text.
        const int anchoChip = qMin(medidasChico.horizontalAdvance(origen) + 22, 160);
        const QRect chip(area.left(), area.top(), anchoChip, medidasChico.height() + 6);
        QColor fondoChip = colorOrigen;
        fondoChip.setAlphaF(0.15);
        p->setPen(Qt::NoPen);
        p->setBrush(fondoChip);
        p->drawRoundedRect(chip, 8, 8);
        p->setFont(chico);
        p->setPen(colorOrigen);
        p->drawText(chip.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    medidasChico.elidedText(origen, Qt::ElideRight, chip.width() - 14));

        const QString veces = indice.data(rolVeces).toString();
        const QFont negrita = fuente(tema::textoPequeno, QFont::Bold);
        // Right limit for the title and the message. It moves left by the counter's width plus a
        // gap of 12 when there is a counter.
        int derecha = area.right();
        if (!veces.isEmpty()) {
            const int anchoVeces = QFontMetrics(negrita).horizontalAdvance(veces) + 4;
            p->setFont(negrita);
            p->setPen(QColor(colores::gris));
            p->drawText(QRect(area.right() - anchoVeces, area.top(), anchoVeces, area.height()),
                        Qt::AlignRight | Qt::AlignTop, veces);
            derecha -= anchoVeces + 12;
        }
        const int izquierda = chip.right() + 12;
        // In a very narrow row the chip and the counter can take all the room; the floor of 40
        // keeps the text layout from getting a zero or negative width.
        const qreal ancho = qMax(40, derecha - izquierda);
        const QFont seminegrita = fuente(tema::textoPequeno + 1, QFont::DemiBold);
        const QFont normal = fuente(tema::textoPequeno);
        int y = area.top();
        p->setPen(QColor(colores::texto));
        p->setFont(seminegrita);
        const int altoTitulo = QFontMetrics(seminegrita).height();
        for (const QString &linea :
             cortarEnLineas(indice.data(rolTitulo).toString(), seminegrita, ancho, 2)) {
            p->drawText(QRectF(izquierda, y, ancho, altoTitulo), Qt::AlignLeft, linea);
            y += altoTitulo;
        }
        const QString mensaje = indice.data(rolMensaje).toString();
        if (!mensaje.isEmpty()) {
            p->setPen(QColor(colores::gris));
            p->setFont(normal);
            const int altoMensaje = QFontMetrics(normal).height();
            // The message gets one or two lines, by the height the title left. With title lines of
            // 20 pixels and message lines of 18, a one-line title leaves 39 and so two lines,
            // while a two-line title leaves 19 and so one. Even with less room than a line, one is
            // still drawn.
            const int caben = qBound(1, (area.bottom() - y) / altoMensaje, 2);
            for (const QString &linea : cortarEnLineas(mensaje, normal, ancho, caben)) {
                p->drawText(QRectF(izquierda, y, ancho, altoMensaje), Qt::AlignLeft, linea);
                y += altoMensaje;
            }
        }
        p->restore();
    }
};

QLabel *textoGris(const QString &texto, int tamano = tema::textoNormal)
{
    QLabel *etiqueta = crearEtiqueta(texto);
    etiqueta->setFont(fuente(tamano));
    colorearTexto(etiqueta, QColor(colores::gris));
    return etiqueta;
}

QLabel *imagen(Icono cual, int tamano, QRgb color, qreal escala)
{
    auto *etiqueta = new QLabel;
    etiqueta->setPixmap(pixmapIcono(cual, tamano, QColor(color), escala));
    return etiqueta;
}

} // namespace

// Picks the card's text, colour and icon from the first case that fits. The two missing-value
// cases come first because the rest reads the hours, and the limit of 30 must be tested before
// that of 26, since anything over 30 is over 26 too.
AvisoRespaldos AvisoRespaldos::de(const EstadoRespaldos &estado)
{
    if (!estado.ultimoRespaldoExitoso)
        return {u"Nunca ha corrido un respaldo exitoso todavía."_s, colores::error, Icono::error};
    if (!estado.horasDesdeUltimoExitoso)
        return {u"Hubo un respaldo exitoso, pero no se pudo calcular hace cuánto tiempo."_s,
                colores::aviso, Icono::advertencia};
    const double horas = *estado.horasDesdeUltimoExitoso;
    // Rounds down, so the text counts full hours or days: 50 hours are 50 / 24 = 2.08 and read as
    // 2 days, and 27.9 hours read as 27.
    const auto entero = [](double x) { return QString::number(qint64(std::floor(x))); };
    if (horas > 30)
        return {
            u"El último respaldo exitoso fue hace %1 día(s) — revisa que el respaldo automático siga corriendo."_s
                .arg(entero(horas / 24)),
            colores::error, Icono::error};
    // Both limits are exclusive: exactly 30 hours still falls here, and exactly 26 counts as up to
    // date.
    if (horas > 26)
        return {
            u"El último respaldo exitoso fue hace %1 horas — un poco más tarde de lo esperado."_s
                .arg(entero(horas)),
            colores::aviso, Icono::advertencia};
    return {u"Respaldos al día. Último exitoso hace %1 hora(s)."_s.arg(entero(horas)),
            colores::exito, Icono::exito};
}

PanelSuperAdminPage::PanelSuperAdminPage(bool esSuperAdmin, QWidget *parent)
    : QWidget(parent), _esSuperAdmin(esSuperAdmin)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // Returning here leaves the widget pointers of the panel null. error() and botonReintentar()
    // check for that; other code that uses the getters has to do the same.
    if (!_esSuperAdmin) {
        raiz->addWidget(_crearRestringida());
        return;
    }
    // The panel must exist before the load starts, because _cargar uses _refrescar and _estado at
    // once. A constructor cannot await, so the task is launched and left to run.
    raiz->addWidget(_crearPanel());
    lanzarSinEsperar(_cargar());
}

QWidget *PanelSuperAdminPage::_crearRestringida()
{
    auto *pantalla = new QWidget;
    auto *columna = new QVBoxLayout(pantalla);
    // This stretch and its twin at the end share the spare height equally, which keeps the notice
    // in the vertical middle.
    columna->addStretch(1);
    QLabel *icono = imagen(Icono::panelAdmin, 64, colores::gris, devicePixelRatioF());
    columna->addWidget(icono, 0, Qt::AlignHCenter);
    auto *titulo = crearEtiqueta(u"Panel de administración"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    titulo->setAlignment(Qt::AlignCenter);
    columna->addWidget(titulo);
    QLabel *texto = textoGris(u"Esta sección es solo para el administrador de la plataforma."_s);
    texto->setAlignment(Qt::AlignCenter);
    columna->addWidget(texto);
    columna->addStretch(1);
    return pantalla;
}

QWidget *PanelSuperAdminPage::_crearPanel()
{
    auto *panel = new QWidget;
    auto *columna = new QVBoxLayout(panel);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    auto *barra = new QWidget;
    auto *fila = new QHBoxLayout(barra);
    fila->setContentsMargins(24, 16, 24, 8);
    fila->addWidget(imagen(Icono::panelAdmin, 26, colores::primario, devicePixelRatioF()));
    auto *titulo = new QLabel;
    titulo->setTextFormat(Qt::PlainText);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    titulo->setText(u"Panel de administración"_s);
    titulo->setMinimumWidth(40);
    // An ignored width hint lets the title shrink below its text, down to the 40 pixels set above,
    // so a narrow window cuts the title and does not push the refresh button out.
    titulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(titulo, 1);
    _refrescar = new QToolButton;
    _refrescar->setIcon(icono(Icono::refrescar));
    _refrescar->setToolTip(u"Recargar"_s);
    _refrescar->setAutoRaise(true);
    connect(_refrescar, &QToolButton::clicked, this, [this] { lanzarSinEsperar(_cargar()); });
    fila->addWidget(_refrescar);
    columna->addWidget(barra);

    // The body scrolls under the bar; the load's spinner and error stand where the content goes.
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto *cuerpo = new QWidget;
    auto *columnaCuerpo = new QVBoxLayout(cuerpo);
    columnaCuerpo->setContentsMargins(24, 8, 24, 24);
    auto *pantallaContenido = new QWidget;
    auto *contenido = new QVBoxLayout(pantallaContenido);
    contenido->setContentsMargins(0, 0, 0, 0);
    contenido->setSpacing(16);
    // The body column receives just _estado; the cards added to `contenido` further down show up
    // through it, since it was handed their parent widget.
    _estado = new EstadoCarga(pantallaContenido);
    connect(_estado, &EstadoCarga::reintentar, this, [this] { lanzarSinEsperar(_cargar()); });
    columnaCuerpo->addWidget(_estado, 1);
    columna->addWidget(_scroll, 1);

    // Backups.
    auto *respaldos = new MarcoTenido(colores::exito);
    // The member is a plain QWidget because MarcoTenido is known to this source alone.
    // _pintarContenido casts it back without a check, so the object created here must remain a
    // MarcoTenido.
    _tarjetaRespaldos = respaldos;
    auto *filaRespaldos = new QHBoxLayout(respaldos);
    filaRespaldos->setContentsMargins(16, 16, 16, 16);
    filaRespaldos->setSpacing(12);
    auto *iconoRespaldos = new QLabel;
    // _pintarContenido finds this label and the message label by object name and uses the result
    // directly. A name changed here but not there would make it follow a null pointer.
    iconoRespaldos->setObjectName(u"iconoRespaldos"_s);
    filaRespaldos->addWidget(iconoRespaldos, 0, Qt::AlignTop);
    auto *textosRespaldos = new QVBoxLayout;
    auto *tituloRespaldos = crearEtiqueta(u"Respaldos de la base de datos"_s);
    tituloRespaldos->setFont(fuente(tema::textoNormal, QFont::Bold));
    textosRespaldos->addWidget(tituloRespaldos);
    auto *mensajeRespaldos = crearEtiqueta(QString());
    mensajeRespaldos->setObjectName(u"mensajeRespaldos"_s);
    textosRespaldos->addWidget(mensajeRespaldos);
    filaRespaldos->addLayout(textosRespaldos, 1);
    contenido->addWidget(respaldos);

    // Unresolved errors, every one of them: the list paints only the rows on screen.
    auto *errores = new MarcoTenido(colores::error);
    _seccionErrores = errores;
    auto *columnaErrores = new QVBoxLayout(errores);
    columnaErrores->setContentsMargins(16, 16, 16, 16);
    auto *cabeceraErrores = new QHBoxLayout;
    cabeceraErrores->addWidget(imagen(Icono::error, 22, colores::error, devicePixelRatioF()));
    _tituloErrores = crearEtiqueta(QString());
    _tituloErrores->setFont(fuente(tema::textoNormal, QFont::Bold));
    cabeceraErrores->addWidget(_tituloErrores, 1);
    columnaErrores->addLayout(cabeceraErrores);
    _listaErrores = new QListView;
    // A view does not take ownership of its model or its delegate, so both get the list as parent
    // and are deleted along with it.
    _listaErrores->setModel(new ModeloErrores(_listaErrores));
    _listaErrores->setItemDelegate(new DelegadoError(_listaErrores));
    // Lets the view measure one row and reuse the result for a long list. This holds because
    // DelegadoError gives the same height for each row.
    _listaErrores->setUniformItemSizes(true);
    _listaErrores->setSelectionMode(QAbstractItemView::NoSelection);
    _listaErrores->setFocusPolicy(Qt::NoFocus);
    _listaErrores->setFrameShape(QFrame::NoFrame);
    _listaErrores->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listaErrores->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without its own background the viewport lets the tint of the surrounding frame show through.
    _listaErrores->viewport()->setAutoFillBackground(false);
    columnaErrores->addWidget(_listaErrores);
    contenido->addWidget(errores);

    // Companies.
    auto *tituloEmpresas = crearEtiqueta(u"Empresas"_s);
    tituloEmpresas->setFont(fuente(tema::textoGrande, QFont::Bold));
    contenido->addWidget(tituloEmpresas);
    // The five columns are filled by index in _pintarTabla, so the order of the headers and the
    // cell numbers there must change together.
    _tabla = new QTableWidget(0, 5);
    _tabla->setHorizontalHeaderLabels(
        {u"Empresa"_s, u"Administrador"_s, u"Usuarios"_s, u"Registrada"_s, u"Último acceso"_s});
    _tabla->verticalHeader()->hide();
    _tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _tabla->setSelectionMode(QAbstractItemView::NoSelection);
    _tabla->setFocusPolicy(Qt::NoFocus);
    // Rows are written cell by cell in page order; with sorting on, setting a cell could move its
    // row halfway through and the remaining cells would land in another one.
    _tabla->setSortingEnabled(false);
    _tabla->setWordWrap(false);
    _tabla->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No vertical bar is needed because _pintarTabla makes the table as tall as its rows.
    _tabla->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabla->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _tabla->horizontalHeader()->setMinimumSectionSize(110);
    // Columns fit their content but keep at least 110 pixels, and the last one fills what is left.
    // When they add up to more than the table's width, the table scrolls sideways.
    _tabla->horizontalHeader()->setStretchLastSection(true);
    marcarComoTarjeta(_tabla);
    contenido->addWidget(_tabla);
    _sinEmpresas = textoGris(u"No hay empresas en este filtro."_s);
    _sinEmpresas->setAlignment(Qt::AlignCenter);
    contenido->addWidget(_sinEmpresas);
    // The zeros are placeholders until _pintarTabla passes the real figures to actualizar. In both
    // callbacks _lote has to move before the repaint, which reads its position to choose the rows.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _lote.retroceder();
            _pintarTabla();
            desplazarArriba(_scroll);
        },
        [this] {
            _lote.avanzar();
            _pintarTabla();
            desplazarArriba(_scroll);
        });
    contenido->addWidget(_paginacion);
    contenido->addStretch(1);
    _scroll->setWidget(cuerpo);
    return panel;
}

// Reads the failure from the state widget instead of keeping a copy, so it ends when that widget
// leaves its error state. The notice without a panel has no such widget and reports no error.
std::optional<QString> PanelSuperAdminPage::error() const
{
    if (!_estado || _estado->estado() != EstadoCarga::Estado::error)
        return std::nullopt;
    return _estado->mensajeError();
}

QPushButton *PanelSuperAdminPage::botonReintentar() const
{
    return _estado ? _estado->botonReintentar() : nullptr;
}

namespace {

// Carries one load's answers as a unit, so the page replaces all three or none.
struct DatosPanel
{
    QList<EmpresaSuperAdmin> empresas;
    EstadoRespaldos respaldos;
    QList<RegistroErrorItem> errores;
};

// The three requests, already running; the failure that arrives first is the one shown.
QCoro::Task<DatosPanel> reunir(QCoro::Task<QList<EmpresaSuperAdmin>> tareaEmpresas,
                               QCoro::Task<EstadoRespaldos> tareaRespaldos,
                               QCoro::Task<QList<RegistroErrorItem>> tareaErrores)
{
    // Wraps each task so that its failure is noted instead of thrown, waits for all three and then
    // either returns the full set or throws the first failure. One failure therefore discards the
    // other two answers. The holder is shared because the three wrappers write to the same place.
    auto primerFallo = std::make_shared<std::exception_ptr>();
    // This must stay a named local that outlives the wrappers: a coroutine made from a lambda
    // reads its captures from the lambda object, not from its own frame.
    const auto vigilar = [primerFallo]<typename T>(QCoro::Task<T> tarea)
        -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(tarea);
        } catch (...) {
            // Later failures are dropped. If the backups fail after 100 ms and the companies after
            // 300 ms, the backups' error is kept, although the companies are awaited first.
            if (!*primerFallo)
                *primerFallo = std::current_exception();
            co_return std::nullopt;
        }
    };
    // All three wrappers start before the first await below, so each can record its failure when
    // it happens. The awaits then add no delay to one another: answers after 200, 500 and 300 ms
    // are complete after 500.
    auto empresas = vigilar(std::move(tareaEmpresas));
    auto respaldos = vigilar(std::move(tareaRespaldos));
    auto errores = vigilar(std::move(tareaErrores));
    std::optional<QList<EmpresaSuperAdmin>> e = co_await std::move(empresas);
    std::optional<EstadoRespaldos> r = co_await std::move(respaldos);
    std::optional<QList<RegistroErrorItem>> x = co_await std::move(errores);
    // A result is empty only when its wrapper went through the catch, so primerFallo holds an
    // exception by the time it is rethrown.
    if (!e || !r || !x)
        std::rethrow_exception(*primerFallo);
    co_return DatosPanel{std::move(*e), std::move(*r), std::move(*x)};
}

} // namespace

// Runs one full load. It needs the widgets made by _crearPanel, so it must not be called on a page
// built without the operator flag.
QCoro::Task<> PanelSuperAdminPage::_cargar()
{
    _refrescar->setEnabled(false);
    // The calls return tasks that are already under way, so the three requests overlap; awaiting
    // each one here would put them in a queue.
    auto empresas = _servicio.listarEmpresas();
    auto respaldos = _servicio.obtenerEstadoRespaldos();
    auto errores = _servicio.listarErrores();
    const FinCarga fin = co_await cargarEnPagina(
        this, _guardia, _estado,
        reunir(std::move(empresas), std::move(respaldos), std::move(errores)), [this](DatosPanel datos) {
            // The members are filled before painting because _pintarContenido takes no arguments
            // and reads them. Until this callback runs, the previous load's data stays in place.
            _empresas = std::move(datos.empresas);
            _respaldos = std::move(datos.respaldos);
            _errores = std::move(datos.errores);
            _pintarContenido();
        });
    // This check comes before any use of a member after the await, since the page may no longer
    // exist. A discarded load does not emit cargaTerminada either.
    if (fin == FinCarga::descartada)
        co_return; // gone, or a newer load holds the button
    _refrescar->setEnabled(true);
    emit cargaTerminada();
}

// Paints from the stored answers. _respaldos is read without a check, so a load must have stored
// its data first, as the callback in _cargar does.
void PanelSuperAdminPage::_pintarContenido()
{
    const AvisoRespaldos aviso = AvisoRespaldos::de(*_respaldos);
    static_cast<MarcoTenido *>(_tarjetaRespaldos)->establecerColor(aviso.color);
    _tarjetaRespaldos->findChild<QLabel *>(u"iconoRespaldos"_s)
        ->setPixmap(pixmapIcono(aviso.icono, 26, QColor(aviso.color), devicePixelRatioF()));
    _tarjetaRespaldos->findChild<QLabel *>(u"mensajeRespaldos"_s)->setText(aviso.mensaje);

    _seccionErrores->setVisible(!_errores.isEmpty());
    _tituloErrores->setText(u"Errores sin resolver (%1)"_s.arg(formatearEntero(_errores.size())));
    // Passing the list by value is cheap, as a QList shares its data until one side changes it.
    // The height set next shows at most six rows: 2 errors give 2 * 76 + 2 = 154 pixels, and 40
    // give 6 * 76 + 2 = 458.
    static_cast<ModeloErrores *>(_listaErrores->model())->establecer(_errores);
    // Short lists show whole; long ones scroll inside their box.
    _listaErrores->setFixedHeight(int(qMin<qsizetype>(_errores.size(), 6)) * DelegadoError::alto +
                                  2);
    _pintarTabla();
}

void PanelSuperAdminPage::_pintarTabla()
{
    // Takes from the stored list just the companies of the current page; _lote keeps the position
    // between calls.
    const PaginaVisible<EmpresaSuperAdmin> pagina = _lote.paginar(_empresas);
    // The table and the empty notice take turns, decided by the whole list and not by the page
    // shown.
    _tabla->setVisible(!_empresas.isEmpty());
    _sinEmpresas->setVisible(_empresas.isEmpty());
    // The table is reused: surplus rows go away with their cells, and in the rows that stay
    // setItem deletes the old cell and takes ownership of the new one.
    _tabla->setRowCount(int(pagina.items.size()));
    const QFont chica = fuente(tema::textoPequeno);
    const auto celda = [this, &chica](int fila, int columna, const QString &texto, bool gris) {
        auto *item = new QTableWidgetItem(texto);
        if (gris) {
            item->setFont(chica);
            item->setForeground(QColor(colores::gris));
        }
        _tabla->setItem(fila, columna, item);
    };
    for (int i = 0; i < pagina.items.size(); ++i) {
        const EmpresaSuperAdmin &e = pagina.items.at(i);
        celda(i, 0, e.nombre, false);
        celda(i, 1, e.emailAdmin.value_or(u"—"_s), true);
        celda(i, 2, QString::number(e.numeroUsuarios), false);
        // A missing registration date shows a dash, as a missing e-mail does, whereas a missing
        // last access is written as "Nunca" because it means something.
        celda(i, 3, e.fechaRegistro ? formatearInstante(*e.fechaRegistro, kPatronFecha) : u"—"_s,
              false);
        celda(i, 4, e.ultimoAcceso ? formatearInstante(*e.ultimoAcceso, kPatronFecha) : u"Nunca"_s,
              true);
    }
    // The page scrolls; the table only sideways.
    int alto = _tabla->horizontalHeader()->height() + 2 * _tabla->frameWidth();
    // Measured after the cells are in place. With a header of 30, a frame of 1, three rows of 30
    // and a bar of 14, the height is 30 + 2 + 90 + 14 = 136.
    for (int i = 0; i < _tabla->rowCount(); ++i)
        alto += _tabla->rowHeight(i);
    // Room for the sideways bar is added even while it is hidden, so it does not cover the last
    // row when it appears.
    alto += _tabla->horizontalScrollBar()->sizeHint().height();
    _tabla->setFixedHeight(alto);
    _paginacion->actualizar(pagina, _empresas.size());
}

} // namespace tvx
