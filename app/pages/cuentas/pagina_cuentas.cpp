/*
 * Draws one ledger of accounts and takes the requests and the words that differ from the
 * LibroCuentas it is built with. cargar() finds the signed-in user, then asks for accounts,
 * parties, users and figures together and stores them only if the four succeed; the lists and the
 * summary are painted from that stored state, so paging makes no request. Payments and new
 * accounts go through a dialog whose save runs inside enAccion(), and terminarConDialogo() then
 * reloads the page. When a send is in doubt, the reloaded accounts are compared with what was
 * known before it to tell whether it landed. The page can be destroyed while a coroutine waits, so
 * each one holds a QPointer and checks it before touching members again.
 */
#include "pages/cuentas/pagina_cuentas.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/network/user_session.h"
#include "core/services/usuario_service.h"
#include "core/utils/desenlace.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_formulario.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int kLargoTituloAbono = 30;
// Serves both as the text the field opens with and as the value of a field left blank, so clearing
// the field and leaving it alone give the same 30 days.
constexpr qint64 kDiasCreditoPorDefecto = 30;

// "$" inside the amount field, before what is typed.
void ponerPrefijoPeso(CampoTexto *campo)
{
    // The label is a child of the line edit, so it moves with it. Its size is measured here once,
    // from the font the edit has at this moment: a font set later would need the prefix placed
    // again.
    QLineEdit *linea = campo->lineEdit();
    auto *prefijo = new QLabel(u"$"_s, linea);
    prefijo->setObjectName(u"prefijoPeso"_s);
    prefijo->setFont(linea->font());
    colorearTexto(prefijo, QColor(colores::textoSecundario));
    // Where the text would start (the edit's own 2 px inside its margin), and the text moved
    // past it by its measured width, so no digit hides under it at any scale.
    QMargins margenes = linea->textMargins();
    const int ancho = prefijo->fontMetrics().horizontalAdvance(u"$"_s) + 1;
    prefijo->setFixedSize(ancho, linea->sizeHint().height());
    prefijo->move(margenes.left() + 2, 0);
    prefijo->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // With a left margin of 0 and a "$" 8 px wide, ancho is 9: the label covers 2 to 11, the
    // margin becomes 13 and the text starts at 15, which leaves a 4 px gap.
    margenes.setLeft(margenes.left() + ancho + 4);
    linea->setTextMargins(margenes);
}

using Validacion = std::function<std::optional<QString>(const QString &)>;

// Builds the field without a parent; the layout it is added to gives it one. The extra validation
// returns the message to show, or no value when the text is accepted.
CampoTexto *campo(const QString &etiqueta, const QString &texto = {},
                  Qt::InputMethodHints teclado = Qt::ImhNone, bool requerido = false,
                  Validacion validacion = {})
{
    OpcionesCampoTexto opciones;
    opciones.etiqueta = etiqueta;
    opciones.requerido = requerido;
    opciones.texto = texto;
    opciones.teclado = teclado;
    opciones.validacionExtra = std::move(validacion);
    return new CampoTexto(std::move(opciones));
}

// The first of each pair is the value the dropdown holds and registrarPago receives; the second is
// only what is read on screen. A new method needs the server's code in the first place.
QList<EntradaDropdown<QString>> metodosPago()
{
    QList<EntradaDropdown<QString>> metodos;
    // The server's codes, shown as the counter names them.
    for (const auto &[codigo, etiqueta] :
         {std::pair{u"efectivo"_s, u"Efectivo"_s},
          std::pair{u"transferencia"_s, u"Transferencia"_s}, std::pair{u"tarjeta"_s, u"Tarjeta"_s},
          std::pair{u"cheque"_s, u"Cheque"_s}, std::pair{u"otro"_s, u"Otro"_s}})
        metodos.append({codigo, etiqueta});
    return metodos;
}

QLabel *textoFijo(const QString &texto, const QString &nombre, int tamano = tema::textoNormal,
                  QFont::Weight peso = QFont::Normal)
{
    QLabel *etiqueta = crearEtiqueta(texto);
    etiqueta->setObjectName(nombre);
    etiqueta->setFont(fuente(tamano, peso));
    return etiqueta;
}

} // namespace

// Everything the last successful load left, kept out of the header together with the services
// behind it. Painting reads from here, and a failed load leaves the three lists as they were.
struct PaginaCuentas::Estado
{
    UsuarioService usuarios;
    UserSession sesion;
    // The whole answer of the server for the current filter, not just the batch on screen; paging
    // and the checks after a doubtful send both walk it.
    QList<CuentaEnLibro> cuentas;
    // Used twice: to put a name on each card and to fill the dropdown of a new account.
    QList<ParteLibro> partes;
    // Has no value until a load succeeds, which is what makes the summary tab show its waiting
    // indicator. An empty list is a different case: it shows the title with no figures.
    std::optional<QList<FiguraResumen>> figuras;
};

// The base class is built first, so libro.titulo is read before the member initialiser moves libro
// away. From then on the body must use _libro, as the parameter has been emptied.
PaginaCuentas::PaginaCuentas(QString companyId, LibroCuentas libro, QWidget *padre)
    : PaginaSeccion(libro.titulo, QString(), QString(), padre), _companyId(std::move(companyId)),
      _libro(std::move(libro)), _estado(std::make_unique<Estado>())
{
    setObjectName(_libro.nombreObjeto);
    _indicador = new IndicadorCircular(18);
    _indicador->setObjectName(u"indicadorCarga"_s);
    _indicador->hide();
    agregarAccion(_indicador);
    _botonImportar = crearBoton(u"Importar saldos iniciales"_s, VarianteBoton::contorno);
    _botonImportar->setObjectName(u"importarSaldos"_s);
    _botonImportar->setIcon(icono(Icono::subir));
    connect(_botonImportar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirImportacionSaldos()); });
    agregarAccion(_botonImportar);
    _botonNueva = crearBoton(_libro.botonNueva, VarianteBoton::lleno);
    _botonNueva->setObjectName(u"nuevaCuenta"_s);
    _botonNueva->setIcon(icono(Icono::agregar, QColor(colores::sobrePrimario)));
    connect(_botonNueva, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirNuevaCuenta()); });
    agregarAccion(_botonNueva);

    _banda = crearEtiqueta(QString());
    _banda->setObjectName(u"bandaError"_s);
    // A QLabel does not fill its background by itself; without this the Window colour set below,
    // and the amber one of establecerError(), would not be seen.
    _banda->setAutoFillBackground(true);
    QPalette paleta = _banda->palette();
    paleta.setColor(QPalette::Window, QColor(colorBanda));
    paleta.setColor(QPalette::WindowText, QColor(colores::blanco));
    _banda->setPalette(paleta);
    _banda->setContentsMargins(16, 12, 16, 12);
    _banda->hide();
    agregar(_banda);

    _pestanas = new QTabWidget;
    _pestanas->setObjectName(u"pestanasCuentas"_s);
    _pestanas->setDocumentMode(true);

    // "Cuentas"
    auto *cuentas = new QWidget;
    auto *columna = new QVBoxLayout(cuentas);
    columna->setContentsMargins(0, 12, 0, 0);
    columna->setSpacing(10);
    auto *fila = new QHBoxLayout;
    _casilla = new QCheckBox(u"Solo pendientes"_s);
    _casilla->setObjectName(u"soloPendientes"_s);
    // Checked before the signal is connected, so building the page does not start a reload.
    _casilla->setChecked(true);
    connect(_casilla, &QCheckBox::toggled, this, [this](bool marcada) {
        _soloPendientes = marcada;
        // The other filter gives another list, where the current position may not exist; paging
        // starts over before the new accounts are asked for.
        _lote.reiniciar();
        recargar();
    });
    fila->addWidget(_casilla);
    fila->addStretch(1);
    _contador = crearEtiqueta(QString());
    _contador->setObjectName(u"contador"_s);
    _contador->setWordWrap(false);
    colorearEtiqueta(_contador, QColor(colores::textoSecundario));
    fila->addWidget(_contador);
    columna->addLayout(fila);
    _vacio = crearEtiqueta(_libro.vacio);
    _vacio->setObjectName(u"vacio"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setMinimumHeight(160);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    columna->addWidget(_vacio);
    _lista = new QVBoxLayout;
    _lista->setSpacing(10);
    columna->addLayout(_lista);
    // Both arrows only move through accounts already in memory. The zeros are placeholders,
    // replaced by each pintarCuentas().
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _mover(false); }, [this] { _mover(true); });
    columna->addWidget(_paginacion);
    columna->addStretch(1);
    _pestanas->addTab(cuentas, u"Cuentas"_s);

    // "Resumen"
    auto *resumen = new QWidget;
    auto *columnaResumen = new QVBoxLayout(resumen);
    columnaResumen->setContentsMargins(0, 16, 0, 0);
    columnaResumen->setSpacing(12);
    _esperaResumen = new IndicadorCircular(32);
    _esperaResumen->setObjectName(u"esperaResumen"_s);
    columnaResumen->addWidget(_esperaResumen, 0, Qt::AlignHCenter);
    _figuras = new QWidget;
    _figuras->setObjectName(u"figurasResumen"_s);
    auto *columnaFiguras = new QVBoxLayout(_figuras);
    columnaFiguras->setContentsMargins(0, 0, 0, 0);
    columnaFiguras->setSpacing(12);
    _tituloResumen =
        textoFijo(_libro.tituloResumen, u"tituloResumen"_s, tema::textoGrande, QFont::Bold);
    columnaFiguras->addWidget(_tituloResumen);
    auto *filaFiguras = new QHBoxLayout;
    filaFiguras->setSpacing(12);
    // pintarResumen() finds this row by position, as item 1 of the column, right after the title
    // at 0. Anything inserted before it would make that lookup take the wrong item.
    columnaFiguras->addLayout(filaFiguras);
    _figuras->hide();
    columnaResumen->addWidget(_figuras);
    columnaResumen->addStretch(1);
    _pestanas->addTab(resumen, u"Resumen"_s);

    agregar(_pestanas, 1);
    // Leaves both tabs in a defined state before any load: no cards and a count of zero in the
    // first, the waiting indicator in the second.
    pintarCuentas({}, 0, 0, 0, false, false);
    pintarResumen(std::nullopt);
}

// Defined here because Estado is complete only in this file, and unique_ptr needs the complete
// type to delete it.
PaginaCuentas::~PaginaCuentas() = default;

// Counts the accounts of the last successful load, whichever batch is on screen.
qsizetype PaginaCuentas::cantidadCuentas() const
{
    return _estado->cuentas.size();
}

// The comparison is exact and in lower case, as the state arrives; the upper case on the chip is
// applied only when it is drawn. A state that is none of the four, including a new one from the
// server, takes the warning colour.
QRgb PaginaCuentas::colorEstado(const QString &estado)
{
    if (estado == u"pagada"_s)
        return colores::exito;
    if (estado == u"parcial"_s)
        return colores::informacion;
    if (estado == u"vencida"_s)
        return colores::error;
    if (estado == u"cancelada"_s)
        return colores::grisPizarra;
    return colores::aviso;
}

// A concept of 30 characters is left whole; one of 31 keeps its first 30 and gains an ellipsis, so
// the dialog's title stays short.
QString PaginaCuentas::tituloAbono(const QString &concepto)
{
    const QString texto =
        concepto.size() > kLargoTituloAbono ? concepto.left(kLargoTituloAbono) + u"…"_s : concepto;
    return u"Abonar a: %1"_s.arg(texto);
}

// The earlier user is dropped first, so a load that could not read the session does not leave the
// previous one in place. With no user the page still works, but _abrirPago() refuses to send.
void PaginaCuentas::aplicarCarga(std::optional<QString> idActivo, QList<Usuario> usuarios)
{
    // Only the signed-in user may be credited; without a match nobody is.
    _usuarioActual.reset();
    if (idActivo) {
        for (const Usuario &u : usuarios) {
            if (u.idUsuario == *idActivo) {
                _usuarioActual = u;
                break;
            }
        }
    }
}

// The colour is set on each call, so an amber notice does not tint the next error. No value clears
// the text and hides the band. The stored _error is also what a dialog reads after a reload, so
// the band and that answer agree.
void PaginaCuentas::establecerError(std::optional<QString> error, bool enAmbar)
{
    QPalette paleta = _banda->palette();
    paleta.setColor(QPalette::Window,
                    enAmbar ? colorDeMensaje(TipoMensaje::aviso) : QColor(colorBanda));
    _banda->setPalette(paleta);
    // From here on the text is read from the member, as the parameter has been moved from.
    _error = std::move(error);
    _banda->setText(_error.value_or(QString()));
    _banda->setVisible(_error.has_value());
}

void PaginaCuentas::_marcarAccion(bool enCurso)
{
    // A counter and not a flag: with two actions running, the end of the first leaves it at 1 and
    // the page still busy. Each call with true needs exactly one with false.
    _acciones += enCurso ? 1 : -1;
    actualizarIndicador();
}

// Runs a write while the page shows itself busy, and hands its failure on unchanged to whoever
// awaits it. The exception is kept aside so that the count goes down on success and on failure
// alike; skipping that step would leave the indicator turning for good.
QCoro::Task<> PaginaCuentas::enAccion(QCoro::Task<> pedido)
{
    QPointer<PaginaCuentas> self(this);
    _marcarAccion(true);
    std::exception_ptr falla;
    try {
        co_await std::move(pedido);
    } catch (...) {
        falla = std::current_exception();
    }
    // The page may have been closed during the write. The failure is still rethrown below, because
    // it belongs to the caller and not to the page.
    if (self)
        _marcarAccion(false);
    if (falla)
        std::rethrow_exception(falla);
}

void PaginaCuentas::actualizarIndicador()
{
    _indicador->setVisible(ocupada());
}

// Repaints from the stored accounts without asking the server, then scrolls up so that the new
// batch is read from its first card.
void PaginaCuentas::_mover(bool adelante)
{
    if (adelante)
        _lote.avanzar();
    else
        _lote.retroceder();
    repintarCuentas();
    desplazarArriba(areaDesplazable());
}

// The cards arrive without a parent and receive one when added to the list. The total counts all
// loaded accounts while the cards are only one batch, so it is the total that decides whether the
// empty text shows.
void PaginaCuentas::pintarCuentas(const QList<TarjetaDesplegable *> &tarjetas, int total, int desde,
                                  int hasta, bool hayAnterior, bool haySiguiente)
{
    _contador->setText(u"%1 cuenta(s)"_s.arg(formatearEntero(total)));
    vaciarLayout(_lista);
    _tarjetas = tarjetas;
    for (TarjetaDesplegable *t : tarjetas)
        _lista->addWidget(t);
    _vacio->setVisible(total == 0);
    _paginacion->actualizar(desde, hasta, total, hayAnterior, haySiguiente);
}

void PaginaCuentas::pintarResumen(const std::optional<QList<FiguraResumen>> &figuras)
{
    _esperaResumen->setVisible(!figuras);
    _figuras->setVisible(figuras.has_value());
    if (!figuras)
        return;
    // Position 1 is the row of figures the constructor put under the title. It is emptied before
    // filling, or each reload would add another set beside the old one.
    auto *fila = qobject_cast<QHBoxLayout *>(_figuras->layout()->itemAt(1)->layout());
    vaciarLayout(fila);
    for (const FiguraResumen &f : *figuras) {
        auto *tarjeta = new QFrame;
        tarjeta->setObjectName(u"figura"_s);
        marcarComoTarjeta(tarjeta);
        auto *col = new QVBoxLayout(tarjeta);
        col->setContentsMargins(16, 14, 16, 14);
        col->setSpacing(6);
        QLabel *titulo = textoFijo(f.titulo, u"tituloFigura"_s, tema::textoPequeno);
        colorearEtiqueta(titulo, QColor(colores::textoSecundario));
        col->addWidget(titulo);
        QLabel *valor = textoFijo(f.valor, u"valorFigura"_s, tema::textoGrande, QFont::Bold);
        colorearEtiqueta(valor, QColor(f.color));
        col->addWidget(valor);
        // Equal stretch gives the figures the same share of the width, however many the ledger
        // brings.
        fila->addWidget(tarjeta, 1);
    }
}

// Builds the part common to both ledgers and returns the card with the column of its body, so that
// the caller can go on adding lines, payments and the button under the two amounts. The state
// colours the bar and the chip; vencida affects only the due date, so a partly paid account can
// show its own colour with an overdue date.
PaginaCuentas::PiezasTarjeta
PaginaCuentas::armarTarjeta(const QString &titulo, const QString &concepto,
                            const std::optional<QDateTime> &vence, bool vencida,
                            const QString &estado, double saldo, double original, double pagado)
{
    const QRgb color = colorEstado(estado);
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    auto *barra = new QFrame;
    barra->setObjectName(u"barraEstado"_s);
    barra->setFixedWidth(4);
    barra->setAutoFillBackground(true);
    QPalette paleta = barra->palette();
    paleta.setColor(QPalette::Window, QColor(color));
    barra->setPalette(paleta);
    fila->addWidget(barra);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *nombre = new EtiquetaLineas(titulo, 2);
    nombre->setObjectName(u"titulo"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(nombre);
    auto *subtitulo = new EtiquetaRecortada(concepto);
    subtitulo->setObjectName(u"concepto"_s);
    subtitulo->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(subtitulo, QColor(colores::textoSecundario));
    textos->addWidget(subtitulo);
    // An account without a due date simply has no such line.
    if (vence) {
        QLabel *fecha = textoFijo(u"Vence: %1"_s.arg(formatearInstante(*vence, u"dd/MM/yy"_s)),
                                  u"vence"_s, tema::textoPequeno);
        colorearEtiqueta(fecha, vencida ? QColor(colorVencida) : QColor(colores::gris));
        textos->addWidget(fecha);
    }
    fila->addLayout(textos, 1);

    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(4);
    auto *chip = new EtiquetaInsignia(estado.toUpper(), color);
    derecha->addWidget(chip, 0, Qt::AlignRight);
    QLabel *monto = textoFijo(formatearMoneda(saldo), u"saldo"_s, tema::textoNormal, QFont::Bold);
    monto->setWordWrap(false);
    monto->setAlignment(Qt::AlignRight);
    derecha->addWidget(monto, 0, Qt::AlignRight);
    fila->addLayout(derecha);

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    columna->addWidget(textoFijo(u"Original: %1"_s.arg(formatearMoneda(original)), u"original"_s));
    columna->addWidget(textoFijo(u"Pagado: %1"_s.arg(formatearMoneda(pagado)), u"pagado"_s));
    return {new TarjetaDesplegable(encabezado, cuerpo), columna};
}

// The method is printed as it was received, not through the labels of metodosPago(). A payment
// without a date still gets its date label, formatted from a null QDateTime.
void PaginaCuentas::agregarPago(QVBoxLayout *cuerpo, const std::optional<QDateTime> &fecha,
                                const QString &metodo, double monto)
{
    auto *fila = new QWidget;
    fila->setObjectName(u"pago"_s);
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(8, 0, 0, 0);
    QLabel *cuando =
        textoFijo(formatearInstante(fecha.value_or(QDateTime()), u"dd/MM/yy"_s), u"fechaPago"_s);
    cuando->setWordWrap(false);
    h->addWidget(cuando);
    QLabel *como = textoFijo(metodo, u"metodoPago"_s);
    colorearEtiqueta(como, QColor(colores::textoSecundario));
    h->addWidget(como, 1);
    QLabel *cuanto = textoFijo(formatearMoneda(monto), u"montoPago"_s);
    cuanto->setWordWrap(false);
    h->addWidget(cuanto);
    cuerpo->addWidget(fila);
}

// Each call takes a new number from the guard, and a call that finds its number superseded leaves
// without painting. Changing the filter twice in a row therefore ends with the answer to the last
// request, whichever arrives first.
QCoro::Task<> PaginaCuentas::cargar()
{
    QPointer<PaginaCuentas> self(this);
    const int numero = guardia().iniciar();
    establecerError(std::nullopt);
    actualizarIndicador();

    std::optional<QString> idActivo;
    // Failing to read the session does not stop the load: the accounts are still shown, and
    // idActivo stays empty, so nobody can be credited with a payment.
    try {
        if (const std::optional<UsuarioActivo> activo = co_await _estado->sesion.cargar())
            idActivo = activo->id;
    } catch (...) {
        reportarSalvoConexion(std::current_exception());
    }
    // Checked before the four requests are made, so a superseded load does not start them at all.
    if (!self || !guardia().vigente(numero))
        co_return;

    // The four start together; each is awaited, so none outlives its answer unread.
    const QString empresa = _companyId;
    // capturar() turns a failure into a value instead of an exception. If the first await threw,
    // the function would leave with the other three answers unread.
    auto tareaCuentas = capturar(_libro.listarCuentas(empresa, _soloPendientes));
    auto tareaPartes = capturar(_libro.listarPartes(empresa));
    auto tareaUsuarios = capturar(_estado->usuarios.obtenerUsuarios(empresa));
    auto tareaFiguras = capturar(_libro.obtenerFiguras(empresa));
    auto cuentas = co_await std::move(tareaCuentas);
    auto partes = co_await std::move(tareaPartes);
    auto usuarios = co_await std::move(tareaUsuarios);
    auto figuras = co_await std::move(tareaFiguras);
    // Closes this load in the guard and tells whether it was still the current one. A superseded
    // load stores nothing and leaves the indicator to the newer one.
    if (!self || !guardia().terminar(numero))
        co_return;

    // Only one failure is reported and shown, in the order accounts, parties, users, figures: if
    // parties and figures both fail, the message is that of the parties.
    std::exception_ptr falla = cuentas.falla;
    for (const std::exception_ptr &otra : {partes.falla, usuarios.falla, figuras.falla}) {
        if (!falla)
            falla = otra;
    }
    // All or nothing: a single failure keeps the earlier accounts, parties, figures and user, so
    // accounts are not shown with the names or totals of another load. The values are dereferenced
    // only in the branch where none of the four failed.
    if (falla) {
        reportarSalvoConexion(falla);
        establecerError(mensajeDeError(falla));
    } else {
        _estado->cuentas = std::move(*cuentas.valor);
        _estado->partes = std::move(*partes.valor);
        _estado->figuras = std::move(*figuras.valor);
        aplicarCarga(idActivo, std::move(*usuarios.valor));
    }
    // Done after a failure too: the earlier accounts are painted again from the first batch, under
    // the error band.
    _lote.reiniciar();
    repintarCuentas();
    pintarResumen(_estado->figuras);
    actualizarIndicador();
}

// Rebuilds the cards of the current batch from the stored state. An account whose party is not in
// the loaded list is titled with the first 8 characters of the party's id, so "a1b2c3d4-e5f6"
// shows as "a1b2c3d4" and the card remains recognisable.
void PaginaCuentas::repintarCuentas()
{
    const Estado &e = *_estado;
    const PaginaVisible<CuentaEnLibro> pagina = _lote.paginar(e.cuentas);
    QList<TarjetaDesplegable *> tarjetas;
    for (const CuentaEnLibro &c : pagina.items) {
        QString titulo = c.idParte.left(8);
        for (const ParteLibro &p : e.partes) {
            if (p.id == c.idParte) {
                titulo = p.nombre;
                break;
            }
        }
        PiezasTarjeta piezas = armarTarjeta(titulo, c.concepto, c.fechaVencimiento, c.estaVencida(),
                                            c.estado, c.saldo, c.montoOriginal, c.montoPagado);
        if (c.lineaExtra) {
            QLabel *extra = crearEtiqueta(*c.lineaExtra);
            extra->setObjectName(u"lineaExtra"_s);
            piezas.cuerpo->addWidget(extra);
        }
        if (!c.pagos.isEmpty()) {
            QLabel *encabezado = crearEtiqueta(_libro.encabezadoPagos);
            encabezado->setObjectName(u"encabezadoPagos"_s);
            encabezado->setFont(fuente(tema::textoNormal, QFont::Bold));
            piezas.cuerpo->addWidget(encabezado);
            for (const DatosPago &pago : c.pagos)
                agregarPago(piezas.cuerpo, pago.fechaPago, pago.metodoPago, pago.monto);
        }
        if (c.admitePagos()) {
            QPushButton *boton = crearBoton(_libro.botonPago, VarianteBoton::tonal);
            boton->setObjectName(u"botonPago"_s);
            // The id, title and balance are copied into the handler. A reference to the account
            // would dangle once a reload replaces the list. The copied balance is the one on
            // screen when the button was pressed, and _abrirPago() measures the payment against
            // it.
            connect(boton, &QPushButton::clicked, this,
                    [this, id = c.id, titulo = c.tituloPago, saldo = c.saldo] {
                        lanzarSinEsperar(_abrirPago(id, titulo, saldo));
                    });
            piezas.cuerpo->addWidget(boton);
        }
        tarjetas.append(piezas.tarjeta);
    }
    pintarCuentas(tarjetas, static_cast<int>(e.cuentas.size()), pagina.desde, pagina.hasta,
                  pagina.hayAnterior, pagina.haySiguiente);
}

// Prepares the dialog in order: the check for a user, the save itself, the key that remembers a
// doubtful send, and last the wait for it to close. The arguments come by value because the
// coroutine outlives the click that started it. The form is a set of pointers to the dialog's
// widgets, so copying it into each lambda is cheap, but they hold only while the dialog lives.
QCoro::Task<> PaginaCuentas::_abrirPago(QString idCuenta, QString titulo, double saldo)
{
    const FormularioPago f = armarDialogoPago(titulo, saldo);
    // A payment must name who registers it. The user is looked up at each click and not when the
    // dialog opens, since a reload in between can change it.
    enviarSolo(f.dialogo, [this, f] {
        if (usuarioActual())
            return true;
        f.dialogo->avisoError()->mostrar(
            u"No se pudo identificar al usuario que registra el pago. Vuelve a iniciar sesión."_s);
        return false;
    });
    // Relies on two earlier checks, as it dereferences both results: enviarSolo() has found a
    // user, and montoValido() has accepted the amount.
    f.dialogo->establecerGuardar([this, f, idCuenta] {
        // A 2xx whose answer does not decode is done, and reported.
        return enAccion(escrituraHecha(_libro.registrarPago(
            idCuenta, usuarioActual()->idUsuario, f.metodo->valor().value_or(QString()),
            textoOpcional(f.referencia->texto()), *leerMonto(f.monto->texto()))));
    });
    // The dialog is opened anew for the next try: a payment to this account in doubt asks first.
    f.dialogo->guardia()->recordarEn(QStringLiteral("pago\n") + _libro.tituloNueva + u'\n' +
                                     idCuenta);
    // A payment landed when the reloaded balance fell by its amount, once for each send that
    // may have landed; an account paid off may have left the list of pending ones. The balance
    // shown is the reloaded one.
    std::function<GuardiaReenvio::Reconocer()> alEnviar = [this, f, idCuenta, saldo] {
        const double antes = saldo;
        const double monto = leerMonto(f.monto->texto()).value_or(0.0);
        return GuardiaReenvio::Reconocer([this, f, idCuenta, antes, monto](int veces) {
            const auto igual = [](double a, double b) { return std::abs(a - b) < 0.005; };
            const double esperado = antes - monto * veces;
            for (const CuentaEnLibro &c : std::as_const(_estado->cuentas)) {
                if (c.id != idCuenta)
                    continue;
                f.saldo->setText(textoSaldo(c.saldo));
                return igual(c.saldo, esperado) ? Reconocimiento::guardada
                                                : Reconocimiento::noAparece;
            }
            // The account is no longer in the list. That proves the payment only when the list is
            // limited to pending accounts and the payment settles it: 500 owed and 500 paid
            // expects 0. With 300 paid, its absence has some other cause and proves nothing.
            return soloPendientes() && igual(esperado, 0) ? Reconocimiento::guardada
                                                          : Reconocimiento::noAparece;
        });
    };
    co_await terminarConDialogo(f.dialogo, std::move(alEnviar));
}

// Opens with the parties of the last successful load. The save dereferences the party and the
// amount, which needs both fields to have passed validation first: the party is required and the
// amount must satisfy montoValido().
QCoro::Task<> PaginaCuentas::abrirNuevaCuenta()
{
    const FormularioNueva f = armarDialogoNueva();
    f.dialogo->establecerGuardar([this, f] {
        return enAccion(escrituraHecha(
            _libro.crearCuenta(_companyId, *f.parte->valor(), f.concepto->texto().trimmed(),
                               *leerMonto(f.monto->texto()), leerDiasCredito(f.dias->texto()),
                               textoOpcional(f.notas->texto()))));
    });
    // The same account typed again in a new dialog asks first while one may have landed.
    f.dialogo->guardia()->recordarEn([f, clase = _libro.tituloNueva]() -> QString {
        return QStringList{clase, f.parte->valor().value_or(QString()),
                           f.concepto->texto().trimmed(), f.monto->texto().trimmed()}
            .join(u'\n');
    });
    // A new account carries no time of its making: new ones for the same party, concept and
    // amount in the reload may be another PC's, so they only show that one like it appears.
    std::function<GuardiaReenvio::Reconocer()> alEnviar = [this, f] {
        QSet<QString> antes;
        for (const CuentaEnLibro &c : std::as_const(_estado->cuentas))
            antes.insert(c.id);
        const QString parte = f.parte->valor().value_or(QString());
        const QString concepto = f.concepto->texto().trimmed();
        const double monto = leerMonto(f.monto->texto()).value_or(0.0);
        return GuardiaReenvio::Reconocer([this, f, antes, parte, concepto, monto](int veces) {
            // The parties it offers are the reloaded ones; the chosen one stays chosen.
            QList<EntradaDropdown<QString>> entradas;
            for (const ParteLibro &p : std::as_const(_estado->partes))
                entradas.append({p.id, p.nombre});
            f.parte->establecerEntradas(std::move(entradas));
            int nuevas = 0;
            for (const CuentaEnLibro &c : std::as_const(_estado->cuentas))
                if (!antes.contains(c.id) && c.idParte == parte && c.concepto == concepto &&
                    std::abs(c.montoOriginal - monto) < 0.005)
                    ++nuevas;
            return veredictoDeAltas(0, nuevas, veces);
        });
    };
    co_await terminarConDialogo(f.dialogo, std::move(alEnviar));
}

// Uses the same reader as the save, so a text accepted here is sure to give a value when
// leerMonto() is dereferenced later.
std::optional<QString> PaginaCuentas::montoValido(const QString &texto)
{
    if (leerMonto(texto))
        return std::nullopt;
    return u"Escribe un monto mayor a cero."_s;
}

// Only a number below zero is refused: "0" is valid, "-5" is not, and a blank field passes because
// it is read as the default 30.
std::optional<QString> PaginaCuentas::diasValidos(const QString &texto)
{
    if (leerDiasCredito(texto) >= 0)
        return std::nullopt;
    return u"Escribe un número de días válido."_s;
}

// The amount starts empty instead of proposing the balance, and takes the focus on opening. The
// widgets belong to the dialog; the returned struct only points at them.
PaginaCuentas::FormularioPago PaginaCuentas::armarDialogoPago(const QString &titulo, double saldo)
{
    FormularioPago f;
    f.dialogo = new DialogoGuardado(titulo, _libro.botonPago, 420, this);
    f.dialogo->setObjectName(u"dialogoPago"_s);
    QVBoxLayout *col = f.dialogo->contenido();
    f.saldo = textoFijo(textoSaldo(saldo), u"saldoPendiente"_s);
    col->addWidget(f.saldo);
    f.monto = campo(_libro.etiquetaMonto, {}, Qt::ImhFormattedNumbersOnly, true, montoValido);
    f.monto->setObjectName(u"monto"_s);
    ponerPrefijoPeso(f.monto);
    col->addWidget(f.monto);
    // The initial value has to be one of the codes of metodosPago(), not its label.
    f.metodo =
        new CampoDropdown<QString>(u"efectivo"_s, u"Método de pago"_s, true, {}, metodosPago());
    f.metodo->setObjectName(u"metodo"_s);
    col->addWidget(f.metodo);
    f.referencia = campo(u"Referencia (opcional)"_s);
    f.referencia->setObjectName(u"referencia"_s);
    col->addWidget(f.referencia);
    enfocarAlAbrir(f.monto->lineEdit());
    return f;
}

// No party is chosen at the start, so the required field makes the user pick one. The days are
// optional and come filled in with the default.
PaginaCuentas::FormularioNueva PaginaCuentas::armarDialogoNueva()
{
    FormularioNueva f;
    f.dialogo = new DialogoGuardado(_libro.tituloNueva, u"Crear cuenta"_s, 420, this);
    f.dialogo->setObjectName(u"dialogoNueva"_s);
    QVBoxLayout *col = f.dialogo->contenido();
    QList<EntradaDropdown<QString>> entradas;
    for (const ParteLibro &p : std::as_const(_estado->partes))
        entradas.append({p.id, p.nombre});
    f.parte = new CampoDropdown<QString>(std::nullopt, _libro.etiquetaParte, true, {},
                                         std::move(entradas));
    f.parte->setObjectName(u"parte"_s);
    col->addWidget(f.parte);
    f.concepto = campo(u"Concepto"_s, {}, Qt::ImhNone, true);
    f.concepto->setObjectName(u"concepto"_s);
    col->addWidget(f.concepto);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    f.monto = campo(u"Monto"_s, {}, Qt::ImhFormattedNumbersOnly, true, montoValido);
    f.monto->setObjectName(u"monto"_s);
    ponerPrefijoPeso(f.monto);
    fila->addWidget(f.monto, 1);
    f.dias = campo(u"Días crédito"_s, QString::number(kDiasCreditoPorDefecto), Qt::ImhDigitsOnly,
                   false, diasValidos);
    f.dias->setObjectName(u"dias"_s);
    fila->addWidget(f.dias, 1);
    col->addLayout(fila);
    f.notas = campo(_libro.etiquetaNotas);
    f.notas->setObjectName(u"notas"_s);
    col->addWidget(f.notas);
    return f;
}

// Puts a condition of the page before the dialog's own sending. With invalid fields the dialog is
// still told to send, so that it shows their messages; with valid fields it is told only if
// listo() agrees, and listo() itself must explain a refusal.
void PaginaCuentas::enviarSolo(DialogoGuardado *dialogo, std::function<bool()> listo)
{
    QPushButton *aceptar = dialogo->botonAceptar();
    // Removes the dialog's own response to the button. If it stayed connected, one click would run
    // both handlers and the condition could be bypassed.
    QObject::disconnect(aceptar, &QPushButton::clicked, dialogo, nullptr);
    QObject::connect(aceptar, &QPushButton::clicked, dialogo, [dialogo, listo = std::move(listo)] {
        // A click while a send is under way is dropped before any check, so it cannot start a
        // second payment.
        if (dialogo->ocupado())
            return;
        // The fields' refusals come first: the dialog shows them and drops an earlier refusal.
        if (!validarFormulario(dialogo) || listo())
            lanzarSinEsperar(dialogo->enviar());
    });
}

std::optional<double> PaginaCuentas::leerMonto(const QString &texto)
{
    const std::optional<double> monto = parsearDecimal(texto.trimmed());
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negatives.
    if (!monto || !(*monto > 0))
        return std::nullopt;
    return monto;
}

// Text that is not a whole number, blank or too large included, gives 30. A negative number is
// returned as it is: "-5" gives -5, which is how diasValidos() can detect it.
qint64 PaginaCuentas::leerDiasCredito(const QString &texto)
{
    bool ok = false;
    const qint64 dias = texto.trimmed().toLongLong(&ok);
    return ok ? dias : kDiasCreditoPorDefecto;
}

// Blank text becomes no value, so an optional field left empty is passed on as absent and not as
// an empty string.
std::optional<QString> PaginaCuentas::textoOpcional(const QString &texto)
{
    const QString limpio = texto.trimmed();
    return limpio.isEmpty() ? std::nullopt : std::optional<QString>(limpio);
}

QString PaginaCuentas::textoSaldo(double saldo)
{
    return u"Saldo pendiente: %1"_s.arg(formatearMoneda(saldo));
}

// The common ending of both dialogs. The review is set up before the wait, because it serves sends
// made while the dialog is open. It is given the page's error text, so a reload that failed can be
// told from one that did not find the record.
QCoro::Task<>
PaginaCuentas::terminarConDialogo(DialogoGuardado *dialogo,
                                  std::function<std::function<Reconocimiento(int)>()> alEnviar)
{
    QPointer<PaginaCuentas> self(this);
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return error().value_or(QString()); },
        std::move(alEnviar));
    const Guardado hecho = co_await esperarGuardado(dialogo);
    if (!self)
        co_return;
    // A cancelled dialog changes nothing and so reloads nothing.
    if (hecho)
        recargar();
    // Here the save was recognised in the reloaded data and not by the answer to the send, so the
    // user is told it was already stored.
    if (hecho.porRevision)
        mostrarMensajeAcento(this, GuardiaReenvio::textoGuardada(), TipoMensaje::exito);
    // Emitted after a cancel as well as after a save, but not when the page was destroyed during
    // the wait.
    emit accionTerminada();
}

QCoro::Task<> PaginaCuentas::abrirImportacionSaldos()
{
    QPointer<PaginaCuentas> self(this);
    // Named locals: GCC 12 can corrupt a temporary handed to a coroutine inside co_await.
    std::function<QCoro::Task<>()> recargar = [self]() -> QCoro::Task<> {
        // The import can end after the page is gone; the reload then does nothing. The captured
        // pointer is read before the first suspension and not again afterwards, so the lambda need
        // not outlive the load it starts.
        if (self)
            co_await self->cargar();
    };
    AsistenteImportacion *dialogo = _libro.crearImportacion(_companyId, this);
    co_await importarDesdePagina(this, dialogo, false, std::move(recargar));
}

} // namespace tvx
