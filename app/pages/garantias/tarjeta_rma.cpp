/*
 * Draws one claim and runs the actions its state offers. An action takes one of two routes: a
 * one-press button goes through _inmediata(), which asks the list's guard and sends, while a
 * verdict or resolution opens a dialog, prepared by _revisar() and awaited in _conDialogo(). Both
 * routes lock the buttons with _ocupar(), and after a successful write both end in _recargar().
 * That reload may delete the card in the middle of its own coroutine, so whatever is needed after
 * a co_await is held in a QPointer or a local copy.
 */
#include "pages/garantias/tarjeta_rma.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/garantias/dialogos_rma.h"
#include "pages/garantias/estados_garantia.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr QRgb kRojoSuave = colores::rojoSuave;

QLabel *etiquetaGris(const QString &texto, const char *nombre)
{
    auto *etiqueta = crearEtiqueta(texto);
    etiqueta->setObjectName(QString::fromLatin1(nombre));
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

// The state's pill, at most 110 wide: a longer label gets smaller type rather than cut.
QLabel *insigniaEstado(const QString &estado)
{
    const QRgb color = colorEstadoRma(estado);
    auto *insignia = new EtiquetaInsignia(labelEstadoRma(estado), color);
    darAspecto(insignia, {.fondo = colorConOpacidad(color, 0.15),
                          .texto = QColor(color),
                          .borde = colorConOpacidad(color, 0.40),
                          .radio = 6,
                          .rellenoV = 3,
                          .rellenoH = 8});
    // Of the 110, 18 go to the 8 of padding on each side plus 2 more, which leaves 92 for the
    // text.
    constexpr int ancho = 110;
    constexpr int relleno = 18;
    QFont letra = insignia->font();
    // Takes off one pixel at a time and measures again: a label 100 wide is over 92, so it is
    // tried one size smaller. At 8 pixels it stops even if the text is still too wide, and the
    // maximum width below then holds the limit.
    while (letra.pixelSize() > 8 &&
           QFontMetrics(letra).horizontalAdvance(insignia->text()) > ancho - relleno)
        letra.setPixelSize(letra.pixelSize() - 1);
    insignia->setFont(letra);
    insignia->setMaximumWidth(ancho);
    return insignia;
}

} // namespace

// The two new widgets become the header and the body, reached through encabezado() and cuerpo().
// The contents are built once from the claim, so a changed claim needs a new card. The parameter
// has been moved from: the body must read _rma, not `rma`.
TarjetaRma::TarjetaRma(RMA rma, GarantiasService *servicio,
                       std::function<QCoro::Task<>()> alCambiar, QWidget *superficie,
                       QWidget *padre)
    : TarjetaDesplegable(new QWidget, new QWidget, padre), _rma(std::move(rma)),
      _servicio(servicio), _alCambiar(std::move(alCambiar)), _superficie(superficie)
{
    // Title: badge, then "<folio>  ·  <product>"; under it the customer and the date.
    auto *cabeza = new QVBoxLayout(encabezado());
    cabeza->setContentsMargins(0, 0, 0, 0);
    cabeza->setSpacing(4);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(10);
    fila->addWidget(insigniaEstado(_rma.estado), 0, Qt::AlignTop);
    auto *titulo = new EtiquetaLineas(_rma.folio.value_or(u"—"_s) + u"  ·  "_s +
                                          _rma.nombreProducto,
                                      2);
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    fila->addWidget(titulo, 1);
    cabeza->addLayout(fila);
    cabeza->addWidget(etiquetaGris(_rma.nombreCliente.value_or(u"Sin cliente"_s) + u" · "_s +
                                       fechaGarantias(_rma.fechaRecepcion),
                                   "subtitulo"));

    auto *columna = new QVBoxLayout(cuerpo());
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    auto *motivo = crearEtiqueta(u"Motivo: %1"_s.arg(_rma.motivo));
    motivo->setObjectName(u"motivo"_s);
    columna->addWidget(motivo);
    // Supplier, verdict and resolution are optional, and a missing one leaves no line at all.
    if (_rma.nombreProveedor) {
        auto *proveedor = crearEtiqueta(u"Proveedor: %1"_s.arg(*_rma.nombreProveedor));
        proveedor->setObjectName(u"proveedor"_s);
        colorearEtiqueta(proveedor, QColor(colores::textoSecundario));
        columna->addWidget(proveedor);
    }
    if (_rma.dictamen) {
        auto *dictamen = crearEtiqueta(u"Dictamen: %1"_s.arg(*_rma.dictamen));
        dictamen->setObjectName(u"dictamen"_s);
        QFont cursiva = dictamen->font();
        cursiva.setItalic(true);
        dictamen->setFont(cursiva);
        columna->addWidget(dictamen);
    }
    // The refund is added to the same line just when there is one; a resolution without an amount
    // shows its type alone.
    if (_rma.tipoResolucion) {
        QString texto = u"Resolución: %1"_s.arg(*_rma.tipoResolucion);
        if (_rma.montoReembolso)
            texto += u" — "_s + fmtGarantias(*_rma.montoReembolso);
        auto *resolucion = crearEtiqueta(texto);
        resolucion->setObjectName(u"resolucion"_s);
        resolucion->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearEtiqueta(resolucion, QColor(colores::exito));
        columna->addWidget(resolucion);
    }
    if (!_rma.historial.isEmpty()) {
        auto *divisor = new QFrame;
        divisor->setFrameShape(QFrame::HLine);
        columna->addWidget(divisor);
        columna->addWidget(etiquetaGris(u"Historial"_s, "encabezadoHistorial"));
        for (const RMAHistorialItem &h : _rma.historial) {
            auto *linea = new QHBoxLayout;
            linea->setSpacing(10);
            linea->addWidget(etiquetaGris(fechaGarantias(h.fecha), "fechaHistorial"));
            auto *cambio = crearEtiqueta(labelEstadoRma(h.estadoNuevo) + u" · "_s +
                                         h.nombreUsuario.value_or(QString()));
            cambio->setObjectName(u"historial"_s);
            linea->addWidget(cambio, 1);
            columna->addLayout(linea);
        }
    }

    auto *acciones = new FlujoLayout;
    // A copy for the dialog actions below, whose send functions must work without the card.
    const QString id = _rma.idRma;
    // The conditions are tested independently, so a claim can offer several actions. The state
    // named in each call is what the claim will be in once the write landed, and the guard is
    // looked up with it.
    if (_rma.puedeRevisar())
        acciones->addWidget(_agregarInmediata(u"Iniciar revisión técnica"_s, Icono::buscar,
                                              colores::aviso, u"revision_tecnica"_s,
                                              &GarantiasService::pasarARevision));
    if (_rma.puedeEnviarProveedor())
        acciones->addWidget(_agregarInmediata(u"Enviar a proveedor"_s, Icono::camion,
                                              colores::morado, u"enviado_proveedor"_s,
                                              &GarantiasService::enviarAProveedor));
    if (_rma.puedeDictaminar()) {
        // True comes first, which puts "Aprobar" before "Rechazar". The click runs long after the
        // loop has ended, so it captures `texto`, `id` and `aprobar` by value.
        for (const bool aprobar : {true, false}) {
            const QString texto = aprobar ? u"Aprobar"_s : u"Rechazar"_s;
            acciones->addWidget(_agregarBoton(texto, aprobar ? Icono::exito : Icono::error, aprobar ? colores::exito : colores::error, [=, this] {
                // Copied out of the card: the dialog's send function may run after a reload has
                // replaced the card, and must not go through `this`.
                GarantiasService *servicio = _servicio;
                auto *dialogo = new DialogoDictamen(
                    aprobar,
                    [servicio, id, aprobar](QString dictamen) {
                        return escrituraHecha(servicio->emitirDictamen(id, aprobar, dictamen));
                    },
                    _padreDialogo());
                // Landed: the claim carries this verdict.
                const QString despues = aprobar ? u"aprobada"_s : u"rechazada"_s;
                // Set up before the dialog is awaited, so its guard knows how to check from the
                // first save. After approving, a reloaded claim in "aprobada" counts as saved; one
                // still in "revision_tecnica" does not.
                _revisar(dialogo, u"dictamen"_s, [despues] {
                    return Lectura([despues](const RMA &r) {
                        return r.estado == despues ? Reconocimiento::guardada
                                                   : Reconocimiento::noAparece;
                    });
                });
                lanzarSinEsperar(_conDialogo(boton(texto), dialogo));
            }));
        }
    }
    if (_rma.puedeResolver())
        acciones->addWidget(_agregarBoton(u"Resolver"_s, Icono::escudoCheck, colores::exito, [this, id] {
            GarantiasService *servicio = _servicio;
            auto *dialogo = new DialogoResolver(
                _rma.estado == u"aprobada"_s,
                [servicio, id](QString tipo, std::optional<double> monto,
                               std::optional<QString> notas) {
                    return escrituraHecha(servicio->resolver(id, tipo, monto, notas));
                },
                _padreDialogo());
            // Landed: the claim is resolved the way chosen.
            QPointer<DialogoResolver> elegido(dialogo);
            // The chosen type is read as the write leaves, not when the dialog opens, because the
            // user picks it in between. The reading keeps its own copy, so a later change in the
            // dialog does not alter what is looked for. A claim without a resolution type never
            // matches, since an empty optional differs from any string.
            _revisar(dialogo, u"resolución"_s, [elegido] {
                const QString tipo = elegido ? elegido->tipo() : QString();
                return Lectura([tipo](const RMA &r) {
                    const bool resuelta = r.estado == u"resuelta"_s && r.tipoResolucion == tipo;
                    return resuelta ? Reconocimiento::guardada : Reconocimiento::noAparece;
                });
            });
            lanzarSinEsperar(_conDialogo(boton(u"Resolver"_s), dialogo));
        }));
    if (_rma.estaAbierto())
        acciones->addWidget(_agregarInmediata(u"Cancelar"_s, Icono::cerrar, kRojoSuave,
                                              u"cancelada"_s, &GarantiasService::cancelar));
    // A claim whose state offers nothing gets no row of actions.
    if (!_botones.isEmpty())
        columna->addLayout(acciones);
}

QPushButton *TarjetaRma::boton(const QString &texto) const
{
    // Compares the "accion" property, set once when the button is made, and so does not depend on
    // the caption shown during a request. Gives null when the claim's state does not offer the
    // action.
    for (QPushButton *b : _botones)
        if (b->property("accion").toString() == texto)
            return b;
    return nullptr;
}

QPushButton *TarjetaRma::_agregarBoton(const QString &texto, Icono simbolo, QRgb color,
                                       std::function<void()> accion)
{
    QPushButton *b = crearBoton(texto, VarianteBoton::texto);
    b->setProperty("accion", texto);
    b->setIcon(icono(simbolo, QColor(color)));
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::ButtonText, QColor(color));
    b->setPalette(paleta);
    // The flag is tested as well as the buttons being disabled, so an action cannot start while
    // another is running. With the card as context, the connection ends when the card is
    // destroyed.
    connect(b, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        if (!_ocupada)
            accion();
    });
    _botones.append(b);
    return b;
}

QPushButton *TarjetaRma::_agregarInmediata(const QString &texto, Icono simbolo, QRgb color,
                                           const QString &hacia, Pedido pedido)
{
    // Binds the request without sending it: `enviar` is called by _inmediata() once the guard
    // agrees. It holds the service, the method and the id by value. "Cancelar", for example,
    // carries GarantiasService::cancelar and the state "cancelada".
    return _agregarBoton(texto, simbolo, color, [this, texto, hacia, pedido] {
        GarantiasService *servicio = _servicio;
        const QString id = _rma.idRma;
        const std::function<QCoro::Task<ResultadoEscritura>()> enviar = [servicio, pedido, id] {
            return resultadoDe((servicio->*pedido)(id));
        };
        lanzarSinEsperar(_inmediata(texto, hacia, enviar));
    });
}

void TarjetaRma::_ocupar(QPushButton *pulsado, bool ocupada)
{
    _ocupada = ocupada;
    // The pressed button shows the progress and gets its own text handed back; the others are just
    // switched off and on. A null `pulsado` matches no button, so then all of them are simply
    // switched.
    for (QPushButton *b : _botones) {
        if (b == pulsado)
            botonEnCurso(b, ocupada, b->property("accion").toString());
        else
            b->setEnabled(!ocupada);
    }
}

// The parameters are taken by value because the coroutine outlives the click that started it;
// references would dangle after the first suspension.
QCoro::Task<> TarjetaRma::_inmediata(QString accion, QString hacia,
                                     std::function<QCoro::Task<ResultadoEscritura>()> enviar)
{
    QPointer<TarjetaRma> self(this);
    QPointer<QPushButton> pulsado = boton(accion);
    // The guard belongs to the list: the reload after the write replaces this card.
    QPointer<GuardiaReenvio> guardia = _guardiaDe ? _guardiaDe(accion, hacia) : nullptr;
    if (guardia && !guardia->admiteClic())
        co_return;
    // Copied now, since the error bar may have to be shown after the card is gone.
    const QPointer<QWidget> superficie = _superficie;
    // Locked before the first suspension, so a second click already finds the card busy.
    _ocupar(pulsado, true);
    // After a press with no answer, asks before sending it again.
    if (guardia) {
        // The answer may take a while if the guard has to ask the user. Should the card vanish
        // meanwhile, nothing is sent; if the guard says no, the buttons are released and nothing
        // is sent either.
        const bool admitido = co_await guardia->admitirEnvio();
        if (!self)
            co_return;
        if (!admitido) {
            _ocupar(pulsado, false);
            co_return;
        }
    }
    const ResultadoEscritura resultado = co_await enviar();
    if (!resultado.hecha()) {
        // Without an answer the guard says so and reloads the claims to tell whether it landed.
        if (!resultado.desconocida() && superficie)
            errorGarantias(superficie, resultado.falla);
        // The buttons are released before the guard hears the result, because its reload can
        // replace this card.
        if (self)
            _ocupar(pulsado, false);
        if (guardia)
            guardia->terminar(resultado);
        co_return;
    }
    // The guard learns of the success before the list is reloaded, and even if the card is gone.
    if (guardia)
        guardia->terminar(resultado);
    if (self)
        co_await _recargar(pulsado);
}

void TarjetaRma::establecerRevision(GuardiaReenvio::Recargar recargar, Buscar buscar)
{
    // Both are needed: with either one missing, _revisar() gives the dialog no check. They have to
    // be set before an action is pressed, because _revisar() copies them when the dialog is
    // created.
    _recargarRevision = std::move(recargar);
    _buscar = std::move(buscar);
}

QWidget *TarjetaRma::_padreDialogo()
{
    // The reload after a save with no answer replaces the cards; the dialog must stay.
    return _superficie ? _superficie.data() : static_cast<QWidget *>(this);
}

void TarjetaRma::_revisar(DialogoGuardado *dialogo, const QString &escritura,
                         std::function<Lectura()> alEnviar)
{
    // The id and the name of the write make up the key. A doubt about the verdict and one about
    // the resolution of the same claim stay apart, while approving and rejecting share "dictamen",
    // so a doubt about one also holds for the other.
    const QString id = _rma.idRma;
    // A dialog closed on a doubt is opened anew for the next try: that one asks first.
    dialogo->guardia()->recordarEn(u"garantía\n"_s + id + u'\n' + escritura);
    if (!_recargarRevision || !_buscar)
        return;
    const Buscar buscar = _buscar;
    // Works in two steps. As the write leaves, alEnviar() fixes what to look for; after the
    // reload, the returned function finds the claim by id and lets that reading judge it. A claim
    // missing from the reloaded list counts as not saved. Nothing here captures the card, which
    // the reload may delete.
    GuardiaReenvio::AlEnviar notar = [id, buscar, alEnviar] {
        const Lectura leer = alEnviar();
        return GuardiaReenvio::Reconocer([id, buscar, leer](int) {
            const std::optional<RMA> recargado = buscar(id);
            return recargado ? leer(*recargado) : Reconocimiento::noAparece;
        });
    };
    dialogo->guardia()->establecerRevision(_recargarRevision, std::move(notar));
}

QCoro::Task<> TarjetaRma::_conDialogo(QPushButton *pulsado, DialogoGuardado *dialogo)
{
    QPointer<TarjetaRma> self(this);
    _ocupar(pulsado, true);
    // The dialog keeps what was typed until it closes; then the list shows whether an
    // unanswered save went through.
    auto sinDesenlace = std::make_shared<bool>(false);
    // The dialog is the context, not the card, so the flag is still set after the card is gone. It
    // is shared because both this coroutine and the connection hold it.
    connect(dialogo, &DialogoGuardado::sinDesenlace, dialogo,
            [sinDesenlace] { *sinDesenlace = true; });
    // A copy: the reload after a save with no answer may have replaced this card already.
    // The reload belongs to the surface, which outlives the cards.
    const std::function<QCoro::Task<>()> alCambiar = _alCambiar;
    const QPointer<QWidget> superficie = _superficie;
    const Guardado hecho = co_await esperarGuardado(dialogo);
    // Shown by the reload, not by its answer: said in words.
    if (hecho.porRevision && superficie)
        exitoGarantias(superficie, GuardiaReenvio::textoGuardada());
    // With the card gone, the copied function does the reload, provided something was saved or
    // left in doubt and the surface still exists.
    if (!self) {
        if ((hecho || *sinDesenlace) && superficie && alCambiar)
            co_await alCambiar();
        co_return;
    }
    // Closed without saving and without a doubt: nothing changed, so the buttons come back without
    // a reload. An unanswered save does go on to the reload, even though `hecho` is false.
    if (!hecho && !*sinDesenlace) {
        _ocupar(pulsado, false);
        co_return;
    }
    co_await _recargar(pulsado);
}

QCoro::Task<> TarjetaRma::_recargar(QPushButton *pulsado)
{
    QPointer<TarjetaRma> self(this);
    QPointer<QPushButton> boton(pulsado);
    // A copy: the reload replaces the cards, this one included.
    const std::function<QCoro::Task<>()> alCambiar = _alCambiar;
    if (alCambiar)
        co_await alCambiar();
    // A card that outlived the reload must get its buttons back, or it would stay locked. If it
    // was replaced, the pointers are null and there is nothing to release.
    if (self && boton)
        _ocupar(boton, false);
}

} // namespace tvx
