/*
 * Builds the settings page: a form for this device's ticket printer and a card to sign out or
 * switch user. _ajustes holds the working settings; the chips and the checkbox write to it at
 * once, while the IP and port live in their fields until they are saved or used for a test ticket.
 * _pintar() derives the whole form's state from _ajustes, and _pintarBotones() does the same for
 * the two buttons from the _guardando and _imprimiendo flags. Saving and printing are coroutines,
 * so each checks that the page still exists after its wait.
 */
#include "pages/configuracion/configuracion_page.h"

#include "core/plataforma/dialogo_impresion.h"
#include "core/plataforma/preferencias.h"
#include "core/printing/empresa_ticket_info.h"
#include "core/printing/printer_service.h"
#include "core/printing/recibo_data.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reloj.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Used as the port field's first text and as the fallback when saving text that is not a number.
constexpr int kPuertoPorOmision = 9100;

std::optional<int> leerEntero(const QString &texto)
{
    // Empty, non-numeric and overflowing text all clear ok and give nullopt, so a caller can tell
    // them from a real 0. Spaces around the number are accepted: " 80 " gives 80.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QString> validarIp(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(u'.');
    bool valida = partes.size() == 4;
    for (const QString &parte : partes) {
        // Once a part has failed, the rest are not parsed and the result stays invalid.
        const std::optional<int> n = valida ? leerEntero(parte) : std::nullopt;
        valida = valida && n && *n >= 0 && *n <= 255;
    }
    if (!valida)
        return u"Escribe una IP válida, como 192.168.1.50."_s;
    return std::nullopt;
}

bool puertoValido(const std::optional<int> &puerto)
{
    // Ports run from 1 to 65535; 0, 65536 and text that gave no number are refused.
    return puerto && *puerto >= 1 && *puerto <= 65535;
}

QLabel *textoGrisConfiguracion(const QString &texto, int tamano = tema::textoPequeno)
{
    QLabel *etiqueta = crearEtiqueta(texto);
    etiqueta->setFont(fuente(tamano));
    colorearTexto(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

QWidget *tarjeta(QLayout *contenido)
{
    auto *interior = new QWidget;
    // The layout passed in has no parent yet; from here on this widget owns it and the widgets it
    // holds.
    interior->setLayout(contenido);
    contenido->setContentsMargins(0, 0, 0, 0);
    return new SectionCard(interior);
}

} // namespace

// The base class is initialised first, so companyName is still intact there before being moved
// into the member.
ConfiguracionPage::ConfiguracionPage(QString companyName, std::function<void()> onCerrarSesion,
                                     bool esDispositivoPin, QWidget *parent)
    : PaginaSeccion(u"Configuración"_s, u"Ajustes rápidos del sistema."_s, companyName, parent),
      _companyName(std::move(companyName)), _onCerrarSesion(std::move(onCerrarSesion)),
      _esDispositivoPin(esDispositivoPin)
{
    // Nothing here comes from the server: there is nothing to reload.
    botonRecargar()->hide();

    // Printer card: the form.
    auto *impresora = new QVBoxLayout;
    impresora->setSpacing(12);
    auto *titulo = new QHBoxLayout;
    auto *iconoImpresora = new QLabel;
    iconoImpresora->setPixmap(
        pixmapIcono(Icono::impresora, 22, QColor(colores::primario), devicePixelRatioF()));
    titulo->addWidget(iconoImpresora);
    auto *textoTitulo = crearEtiqueta(u"Impresora"_s);
    textoTitulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    titulo->addWidget(textoTitulo, 1);
    impresora->addLayout(titulo);
    impresora->addWidget(
        textoGrisConfiguracion(u"Esta configuración es solo de este dispositivo — cada caja "
                               u"puede tener su propia impresora."_s));

    auto *modos = new QHBoxLayout;
    // A QButtonGroup is exclusive by default, so checking one chip unchecks the other. _pintar()
    // relies on this and only ever checks.
    auto *grupoModo = new QButtonGroup(this);
    auto *sistema = crearChipEleccion(u"Impresora del sistema"_s, true);
    sistema->setIcon(icono(Icono::laptop));
    auto *red = crearChipEleccion(u"Térmica de red"_s, false);
    red->setIcon(icono(Icono::wifi));
    _modoSistema = sistema;
    _modoRed = red;
    grupoModo->addButton(sistema);
    grupoModo->addButton(red);
    modos->addWidget(sistema);
    modos->addWidget(red);
    modos->addStretch(1);
    impresora->addLayout(modos);
    _descripcionModo = textoGrisConfiguracion(QString());
    impresora->addWidget(_descripcionModo);
    // Connected to clicked, which setChecked() does not emit, so _pintar() can set the chips
    // without coming back here.
    connect(sistema, &QAbstractButton::clicked, this, [this] {
        _ajustes.modo = ModoImpresion::sistemaOperativo;
        _pintar();
    });
    connect(red, &QAbstractButton::clicked, this, [this] {
        _ajustes.modo = ModoImpresion::redEscPos;
        _pintar();
    });

    // IP and port share one container so that _pintar() can show or hide them together.
    _filaRed = new QWidget;
    auto *filaRed = new QHBoxLayout(_filaRed);
    filaRed->setContentsMargins(0, 0, 0, 0);
    _campoIp = new CampoTexto({
        .etiqueta = u"IP (dirección de identificación en la red) de la impresora"_s,
        .requerido = true,
        .ayuda = u"Ej. 192.168.1.50."_s,
        .validacionExtra = validarIp,
    });
    _campoPuerto = new CampoTexto({
        .texto = QString::number(kPuertoPorOmision),
        .etiqueta = u"Puerto"_s,
        .requerido = true,
        .teclado = Qt::ImhDigitsOnly,
        .validacionExtra = [](const QString &texto) -> std::optional<QString> {
            // An empty or non-numeric port gives nullopt from leerEntero() and is refused just
            // like one out of range.
            if (!puertoValido(leerEntero(texto)))
                return u"Puerto inválido."_s;
            return std::nullopt;
        },
    });
    filaRed->addWidget(_campoIp, 3, Qt::AlignTop);
    filaRed->addWidget(_campoPuerto, 1, Qt::AlignTop);
    impresora->addWidget(_filaRed);

    auto *etiquetaAncho = crearEtiqueta(u"Ancho de papel"_s);
    etiquetaAncho->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    impresora->addWidget(etiquetaAncho);
    auto *anchos = new QHBoxLayout;
    auto *grupoAncho = new QButtonGroup(this);
    _ancho58 = crearChipEleccion(u"58 mm"_s, false);
    _ancho80 = crearChipEleccion(u"80 mm"_s, true);
    grupoAncho->addButton(_ancho58);
    grupoAncho->addButton(_ancho80);
    anchos->addWidget(_ancho58);
    anchos->addWidget(_ancho80);
    anchos->addStretch(1);
    impresora->addLayout(anchos);
    connect(_ancho58, &QAbstractButton::clicked, this, [this] {
        _ajustes.anchoPapel = AnchoPapel::mm58;
        _pintar();
    });
    connect(_ancho80, &QAbstractButton::clicked, this, [this] {
        _ajustes.anchoPapel = AnchoPapel::mm80;
        _pintar();
    });

    _filaCajon = new QWidget;
    auto *filaCajon = new QVBoxLayout(_filaCajon);
    filaCajon->setContentsMargins(0, 0, 0, 0);
    filaCajon->setSpacing(2);
    _cajon = new QCheckBox(u"Abrir cajón de dinero al cobrar"_s);
    filaCajon->addWidget(_cajon);
    filaCajon->addWidget(
        textoGrisConfiguracion(u"Solo si tu impresora tiene un cajón conectado"_s));
    impresora->addWidget(_filaCajon);
    // toggled also fires when _cargarConfig() sets the box; that merely stores the value just
    // loaded.
    connect(_cajon, &QCheckBox::toggled, this,
            [this](bool activo) { _ajustes.abrirCajonAlCobrar = activo; });

    auto *botones = new QHBoxLayout;
    _guardar = crearBoton(u"Guardar"_s);
    _guardar->setIcon(icono(Icono::guardar, QColor(colores::sobrePrimario)));
    _ticketPrueba = crearBoton(u"Ticket de prueba"_s, VarianteBoton::contorno);
    // A layout inside the button itself, which places the spinner over its left edge while the
    // ticket prints.
    auto *dentroTicket = new QHBoxLayout(_ticketPrueba);
    dentroTicket->setContentsMargins(12, 0, 0, 0);
    _giroTicket = new IndicadorCircular(16, _ticketPrueba);
    _giroTicket->hide();
    dentroTicket->addWidget(_giroTicket, 0, Qt::AlignLeft | Qt::AlignVCenter);
    dentroTicket->addStretch(1);
    botones->addWidget(_guardar, 1);
    botones->addWidget(_ticketPrueba, 1);
    impresora->addLayout(botones);
    connect(_guardar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_guardarConfig()); });
    connect(_ticketPrueba, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(_imprimirTicketDePrueba()); });
    agregar(tarjeta(impresora));

    // Sign-out card.
    auto *sesion = new QVBoxLayout;
    sesion->setSpacing(12);
    auto *tituloSesion = crearEtiqueta(u"Sesión"_s);
    tituloSesion->setFont(fuente(tema::textoGrande, QFont::Bold));
    sesion->addWidget(tituloSesion);
    _sesion = crearBoton(_esDispositivoPin ? u"Cambiar de usuario"_s : u"Cerrar sesión"_s,
                         VarianteBoton::tonal);
    _sesion->setIcon(icono(_esDispositivoPin ? Icono::cambiarUsuario : Icono::cerrarSesion,
                           QColor(colores::sobreContenedorPrimario)));
    connect(_sesion, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a page built without a callback ignores the
        // click.
        if (_onCerrarSesion)
            _onCerrarSesion();
    });
    sesion->addWidget(_sesion);
    agregar(tarjeta(sesion));

    // Comes last because loading fills the fields and paints every control created above.
    _cargarConfig();
}

QCoro::Task<> ConfiguracionPage::cargar()
{
    // The settings are this PC's own, read once when the page is built; reading them again
    // would drop what is being typed.
    co_return;
}

void ConfiguracionPage::_cargarConfig()
{
    // Replaces the whole of _ajustes, and with it the starting choices given to the chips above.
    _ajustes = PrinterSettings::cargar();
    _campoIp->establecerTexto(_ajustes.ip);
    _campoPuerto->establecerTexto(QString::number(_ajustes.puerto));
    _cajon->setChecked(_ajustes.abrirCajonAlCobrar);
    _pintar();
}

void ConfiguracionPage::_pintar()
{
    const bool enRed = _ajustes.modo == ModoImpresion::redEscPos;
    (enRed ? _modoRed : _modoSistema)->setChecked(true);
    (_ajustes.anchoPapel == AnchoPapel::mm58 ? _ancho58 : _ancho80)->setChecked(true);
    // Each mode has its own explanation; the system one names who provides the print dialog.
    _descripcionModo->setText(
        enRed
            ? u"Envía los comandos ESC/POS directo a una impresora térmica conectada por red "
              u"(Ethernet/WiFi), sin pasar por un driver."_s
            : u"Manda el ticket al diálogo de impresión %1 — funciona con cualquier impresora ya instalada, incluida la mayoría de térmicas USB (Bus Universal en Serie)."_s
                  .arg(duenoDialogoImpresion()));
    // The network fields and the cash drawer option apply only to the network printer. Hiding them
    // keeps their values for when the mode is switched back.
    _filaRed->setVisible(enRed);
    _filaCajon->setVisible(enRed);
    _pintarBotones();
}

void ConfiguracionPage::_pintarBotones()
{
    // Each flag locks only its own button, so a test ticket can still be sent while the settings
    // are being saved.
    _guardar->setEnabled(!_guardando);
    _guardar->setText(_guardando ? u"Guardando..."_s : u"Guardar"_s);
    _ticketPrueba->setEnabled(!_imprimiendo);
    _giroTicket->setVisible(_imprimiendo);
    // The icon is removed while printing because the spinner takes its place.
    _ticketPrueba->setIcon(_imprimiendo ? QIcon() : icono(Icono::recibo));
}

QCoro::Task<> ConfiguracionPage::_guardarConfig()
{
    // Ignores a second start while one save is under way, however it was triggered.
    if (_guardando)
        co_return;
    // Only the fields on screen: the network ones are hidden in the system mode.
    if (_ajustes.modo == ModoImpresion::redEscPos) {
        // validar() gives back an error or nothing, so the negation means valid. Both fields are
        // checked before either result is tested; joining the calls with || would leave the port's
        // error unshown whenever the IP was wrong.
        const bool ipValida = !_campoIp->validar();
        const bool puertoValido = !_campoPuerto->validar();
        if (!ipValida || !puertoValido)
            co_return;
    } else {
        // Errors left from an attempt in network mode would otherwise still be there when the row
        // is shown again.
        _campoIp->limpiarError();
        _campoPuerto->limpiarError();
    }
    _guardando = true;
    _pintarBotones();
    // Taken before the wait, so what is written is the form as it was at the click. In system mode
    // the fields were not validated, so a port such as "abc" falls back to the default.
    const PrinterSettings nuevos = _ajustes.copyWith(
        std::nullopt, _campoIp->texto().trimmed(),
        leerEntero(_campoPuerto->texto()).value_or(kPuertoPorOmision));
    // The write itself is quick; one turn of the event loop lets "Guardando..." show first.
    QPointer<ConfiguracionPage> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The page may have been closed during that turn of the event loop; in that case nothing is
    // written.
    if (!self)
        co_return;
    bool guardado = false;
    try {
        nuevos.guardar();
        // Reached only if guardar() did not throw.
        guardado = true;
    } catch (...) {
        reportarExcepcionActual(); // the message below cannot say why
    }
    // Cleared after success and failure alike, or the button would stay locked on "Guardando...".
    _guardando = false;
    if (guardado) {
        // Mode, width and drawer may have changed while it was written: those stay as chosen.
        _ajustes.ip = nuevos.ip;
        _ajustes.puerto = nuevos.puerto;
        mostrarMensaje(this, u"Configuración de impresora guardada"_s, TipoMensaje::exito);
    } else {
        mostrarMensaje(this, u"No se pudo guardar la configuración de impresora."_s,
                       TipoMensaje::error);
    }
    // Must follow the reset of _guardando, since the button's text and state are read from it.
    _pintarBotones();
}

EmpresaTicketInfo ConfiguracionPage::empresaDePrueba(const QString &nombre)
{
    // Only the name is the company's own; the other fields are sample text that gives the ticket
    // its usual lines.
    EmpresaTicketInfo empresa;
    empresa.nombre = nombre;
    empresa.rfc = u"XAXX010101000"_s;
    empresa.direccion = u"Calle Ejemplo 123, Col. Centro"_s;
    empresa.ciudad = u"Tu ciudad"_s;
    empresa.estado = u"Tu estado"_s;
    empresa.codigoPostal = u"00000"_s;
    return empresa;
}

ReciboData ConfiguracionPage::reciboDePrueba()
{
    // The figures agree with each other as on a real sale: one piece at 100 makes a subtotal of
    // 100, less no discount is 100, paid with 100 in cash and no change.
    ReciboData recibo;
    recibo.folio = u"TICKET DE PRUEBA"_s;
    recibo.fecha = ahoraUtc(); // an instant; the ticket shows it in the company's zone
    recibo.atiende = u"Prueba de impresión"_s;
    recibo.subtotal = 100;
    recibo.descuento = 0;
    recibo.total = 100;
    recibo.cambio = 0;
    recibo.lineas = {ReciboLinea{u"Producto de ejemplo"_s, 1, 100, 100}};
    recibo.pagos = {ReciboPago{u"efectivo"_s, 100, 100.0}};
    return recibo;
}

QCoro::Task<> ConfiguracionPage::_imprimirTicketDePrueba()
{
    // One test ticket at a time; the flag is set before the first wait, so a second call returns
    // here.
    if (_imprimiendo)
        co_return;
    _imprimiendo = true;
    _pintarBotones();
    // The port on screen when it is one; else the one last loaded or saved.
    const std::optional<int> puertoEscrito = leerEntero(_campoPuerto->texto());
    // Prints with what is on screen, saved or not: mode and width are already in _ajustes, while
    // IP and port are read from their fields. With a loaded port of 9100, typing 9200 uses 9200,
    // but an empty field or 70000 uses 9100.
    const PrinterSettings ajustes = _ajustes.copyWith(
        std::nullopt, _campoIp->texto().trimmed(),
        puertoValido(puertoEscrito) ? *puertoEscrito : _ajustes.puerto);
    QPointer<ConfiguracionPage> self(this);
    ResultadoImpresion resultado;
    try {
        // Started inside the try block, so that an exception thrown while preparing the ticket is
        // caught like one thrown during the wait.
        auto impresion =
            PrinterService::imprimirTicketVenta(ajustes, empresaDePrueba(_companyName),
                                                reciboDePrueba());
        resultado = co_await std::move(impresion);
    } catch (...) {
        // A ticket that could not even be laid out: said plainly here, reported in full.
        reportarExcepcionActual();
        // Turns the exception into an ordinary failed result, so both kinds of failure share the
        // code below that unlocks the button and shows the message.
        resultado = ResultadoImpresion::fallo(u"No se pudo imprimir"_s);
    }
    if (!self)
        co_return;
    _imprimiendo = false;
    _pintarBotones();
    // A failure shows its own message when it carries one, and a general text otherwise.
    if (resultado.ok)
        mostrarMensaje(this, u"Ticket de prueba enviado correctamente"_s, TipoMensaje::exito);
    else
        mostrarMensaje(this, resultado.mensaje.value_or(u"No se pudo imprimir"_s),
                       TipoMensaje::error);
}

} // namespace tvx
