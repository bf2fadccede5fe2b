/*
 * Loads a company's tax settings, shows them in a form and writes them back, with both requests
 * run as coroutines on the widget. The constructor builds an empty form and starts cargar(), which
 * copies the answer into members and builds the form again from them. Some edits go straight into
 * those members through callbacks, while others stay in their text fields until guardar() reads
 * them. _pintar() then derives from _config and the running requests what is visible and enabled.
 * As the widget can be destroyed while a request is out, each coroutine checks a QPointer after
 * waiting, before it touches a member.
 */
#include "pages/facturacion/configuracion_fiscal_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/facturacion_service.h"
#include "core/utils/esperar_con.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Trims the text and turns a blank one into no value, so guardar() never sends an empty string for
// a field: "  ABC " gives "ABC", "   " gives nullopt.
std::optional<QString> sinBlancos(const QString &texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty())
        return std::nullopt;
    return limpio;
}

QLabel *encabezadoSeccion(const QString &texto)
{
    auto *l = crearEtiqueta(texto);
    l->setFont(fuente(tema::textoGrande, QFont::Bold));
    return l;
}

// Turns the stored fraction into a whole percentage for the field. It rounds because the product
// can fall just short: 0.29 * 100 is 28.999999999999996 in a double, which truncation would show
// as 28.
QString textoTasa(double fraccion)
{
    return QString::number(std::llround(fraccion * 100));
}

} // namespace

// Each pair holds the stored identifier and the text shown for it. cargar() looks the company's
// zone up among the identifiers, so one that is not listed here leaves the default selected. The
// list is built on the first call and the reference stays valid afterwards.
const QList<QPair<QString, QString>> &ConfiguracionFiscalTab::zonas()
{
    static const QList<QPair<QString, QString>> lista = {
        {u"America/Mexico_City"_s, u"Centro (Ciudad de México, Guadalajara, Monterrey) — UTC-6"_s},
        {u"America/Cancun"_s, u"Quintana Roo (Cancún) — UTC-5"_s},
        {u"America/Hermosillo"_s, u"Sonora (Hermosillo) — UTC-7"_s},
        {u"America/Tijuana"_s,
         u"Baja California (Tijuana, Mexicali) — UTC-8, con horario de verano"_s},
    };
    return lista;
}

// Pairs of identifier and shown text, like zonas(). The identifier "mock" is also written out in
// _pintarProveedor() and in the dropdown's callback, so a change to it here must be made there
// too.
const QList<QPair<QString, QString>> &ConfiguracionFiscalTab::proveedores()
{
    static const QList<QPair<QString, QString>> lista = {
        {u"mock"_s, u"Simulador (pruebas, sin costo)"_s},
        {u"facturama"_s, u"Facturama"_s},
    };
    return lista;
}

// The order matters: _construirFormulario() adds to _raiz, and cargar() calls _pintar(), which
// uses _progreso and the form's widgets, before it first waits. The form built here has no
// configuration behind it yet.
ConfiguracionFiscalTab::ConfiguracionFiscalTab(QString companyId, FacturacionService *servicio,
                                               QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(servicio),
      _idZona(kZonaPorDefecto)
{
    _raiz = new QVBoxLayout(this);
    _raiz->setContentsMargins(0, 0, 0, 0);
    _progreso = new IndicadorCircular(32);
    _raiz->addWidget(_progreso, 1, Qt::AlignCenter);
    _construirFormulario();
    lanzarSinEsperar(cargar());
}

// Replaces the form's contents with what the server holds, dropping unsaved edits. It runs at
// construction, from the retry button, and from guardar() when a save went through but its answer
// could not be read.
QCoro::Task<> ConfiguracionFiscalTab::cargar()
{
    QPointer<ConfiguracionFiscalTab> self(this);
    // Numbers this load. If terminar() does not accept the number later, the load leaves without
    // changing the form.
    const int numero = _guardia.iniciar();
    _pintar();
    // Both requests are out before either is awaited.
    QCoro::Task<ConfigFiscalEmpresa> pedidoConfig = _servicio->obtenerConfigEmpresa(_companyId);
    QCoro::Task<Json> pedidoCatalogos = _servicio->obtenerCatalogos();
    std::exception_ptr falla;
    // esperarCon() puts a failure in falla instead of throwing, so the second request is awaited
    // even when the first one failed.
    std::optional<ConfigFiscalEmpresa> config = co_await esperarCon(std::move(pedidoConfig), falla);
    std::optional<Json> catalogos = co_await esperarCon(std::move(pedidoCatalogos), falla);
    // The pointer is tested first because _guardia is a member: once the widget is gone, asking it
    // anything would read freed memory.
    if (!self || !_guardia.terminar(numero))
        co_return;
    // Leaves _config as it was. After a failed first load it is still empty, so _pintar() offers
    // the retry button; after a failed reload the earlier form stays in use.
    if (falla) {
        reportarSalvoConexion(falla);
        mostrarFalla(this, falla);
        _pintar();
        co_return;
    }
    // From here both optionals are read without a check, relying on the return above for any
    // failure.
    _config = std::move(config);
    _regimenes.clear();
    // Without the key the list is an empty object, and the form gets no regimes from the
    // catalogue. The conditional yields a temporary, which the const reference keeps alive to the
    // end of the function.
    const Json &lista = catalogos->contains("regimenes_fiscales")
                            ? (*catalogos)["regimenes_fiscales"]
                            : Json::object();
    if (lista.is_object())
        for (auto it = lista.begin(); it != lista.end(); ++it)
            _regimenes.append({QString::fromStdString(it.key()),
                               it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString()});
    // These members must be set before _construirFormulario(), which takes the initial value of
    // its fields and dropdowns from them.
    _codigoRegimen = _config->regimenFiscal;
    _idProveedor = _config->pacProvider;
    _modoPruebas = _config->pacModoPruebas;
    _tasa = _config->tasaIvaDefault;
    // Starts from the default so that a zone missing from zonas() does not leave the choice of an
    // earlier load in place.
    _idZona = kZonaPorDefecto;
    for (const auto &[valor, texto] : zonas())
        if (valor == _config->zonaHoraria)
            _idZona = valor;
    // A credential typed before the reload is dropped, so the next save does not send it.
    _textoCredencial.clear();
    _construirFormulario();
    _pintar();
}

// Builds all the widgets anew from the members and points the widget members at the new ones.
// Anything that keeps one of those pointers across a load would be left with a widget due for
// deletion.
void ConfiguracionFiscalTab::_construirFormulario()
{
    // Deletion waits for the event loop, so a handler of the old form that is still running can
    // finish.
    if (_formulario)
        _formulario->deleteLater();
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    _formulario = desplazable;
    auto *contenido = new QWidget;
    contenido->setObjectName(u"formularioFiscal"_s);
    // The form stops growing at 640 pixels, and the stretch added after it in the row takes the
    // rest of a wide window.
    contenido->setMaximumWidth(640);
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 8, 16);
    columna->setSpacing(12);
    auto *centrado = new QWidget;
    auto *fila = new QHBoxLayout(centrado);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(contenido, 1, Qt::AlignTop);
    fila->addStretch(0);
    desplazable->setWidget(centrado);

    // Null on the first build, before any load has succeeded; the fields then start empty.
    const ConfigFiscalEmpresa *c = _config ? &*_config : nullptr;

    _aviso = new CajaAviso(CajaAviso::Tipo::aviso);
    _aviso->setObjectName(u"avisoIncompleto"_s);
    _aviso->mostrar(u"Completa RFC, razón social, régimen fiscal (tu empresa ya tiene código "
                    u"postal capturado) para poder generar facturas."_s);
    columna->addWidget(_aviso);

    columna->addWidget(encabezadoSeccion(u"Datos fiscales del emisor"_s));
    _rfc = new CampoTexto({.texto = c ? c->rfc.value_or(QString()) : QString(),
                           .etiqueta = u"RFC (Registro Federal de Contribuyentes)"_s,
                           .capitalizacion = Capitalizacion::caracteres});
    columna->addWidget(_rfc);
    _razonSocial = new CampoTexto({.texto = c ? c->razonSocial.value_or(QString()) : QString(),
                                   .etiqueta = u"Razón social"_s});
    columna->addWidget(_razonSocial);
    _codigoPostal = new CampoTexto(
        {.texto = c ? c->codigoPostal.value_or(QString()) : QString(),
         .etiqueta = u"Código postal"_s,
         .ayuda = u"Va como \"Lugar de expedición\" en el CFDI -- el SAT exige que la empresa "
                  u"tenga uno para poder facturar."_s,
         .teclado = Qt::ImhDigitsOnly,
         .validacionExtra = [](const QString &texto) -> std::optional<QString> {
             // A blank code is accepted, so the rest can be saved without one. The length filter
             // counts spaces but this check does not: " 1234" fits the five characters, yet trims
             // to four digits and is refused.
             const QString limpio = texto.trimmed();
             static const QRegularExpression cinco(u"^[0-9]{5}$"_s);
             if (limpio.isEmpty() || cinco.match(limpio).hasMatch())
                 return std::nullopt;
             return u"Escribe un código postal de 5 dígitos."_s;
         },
         .filtros = {filtroLongitudMaxima(5)}});
    columna->addWidget(_codigoPostal);
    _telefono = new CampoTexto({.texto = c ? c->telefono.value_or(QString()) : QString(),
                                .etiqueta = u"Teléfono"_s,
                                .ayuda = u"Aparece en tickets y PDF (documentos portátiles)."_s,
                                .teclado = Qt::ImhDialableCharactersOnly});
    columna->addWidget(_telefono);

    QList<EntradaDropdown<QString>> entradasZona;
    for (const auto &[valor, texto] : zonas())
        entradasZona.append({valor, texto});
    _zona = new CampoDropdown<QString>(
        _idZona, u"Zona horaria de la empresa"_s, false,
        u"Determina qué se considera \"hoy\" en Reportes y corte de caja. Elige la zona donde "
        u"está tu sucursal."_s,
        entradasZona, [this](const std::optional<QString> &valor) {
            // An empty selection is ignored, so _idZona keeps a zone to send.
            if (valor)
                _idZona = *valor;
        });
    columna->addWidget(_zona);

    QList<EntradaDropdown<QString>> entradasRegimen;
    bool regimenListado = false;
    for (const auto &[codigo, descripcion] : std::as_const(_regimenes)) {
        entradasRegimen.append({codigo, codigo + u" - "_s + descripcion});
        // Stays false when no code is stored, but the extra entry below also requires a code, so
        // none is added then.
        regimenListado = regimenListado || (_codigoRegimen && codigo == *_codigoRegimen);
    }
    // A stored code the catalogue no longer lists still shows, and goes back unchanged.
    if (_codigoRegimen && !regimenListado)
        entradasRegimen.append({*_codigoRegimen, *_codigoRegimen});
    _regimen = new CampoDropdown<QString>(
        _codigoRegimen, u"Régimen fiscal"_s, false, QString(), entradasRegimen,
        [this](const std::optional<QString> &valor) {
            if (valor)
                _codigoRegimen = valor;
        });
    columna->addWidget(_regimen);

    auto *filaSerie = new QHBoxLayout;
    filaSerie->setSpacing(12);
    // Repaints on each change because the next-folio line shows the series as typed, before it is
    // saved.
    _serie = new CampoTexto({.texto = c ? c->serieFactura : QString(), .etiqueta = u"Serie"_s,
                             .alCambiar = [this](const QString &) { _pintar(); }});
    filaSerie->addWidget(_serie, 1);
    _tasaIva =
        new CampoTexto({.texto = textoTasa(_tasa),
                        .etiqueta = u"Tasa de IVA (Impuesto al Valor Agregado) (%)"_s,
                        .requerido = true,
                        .teclado = Qt::ImhFormattedNumbersOnly,
                        .validacionExtra = [](const QString &texto) -> std::optional<QString> {
                            // Both ends are valid: 0 and 100 pass, while 101 or text that is not a
                            // number is refused.
                            const std::optional<double> n = parsearDecimal(texto.trimmed());
                            if (n && *n >= 0 && *n <= 100)
                                return std::nullopt;
                            return u"Escribe un porcentaje válido."_s;
                        },
                        .alCambiar =
                            [this](const QString &texto) {
                                // Keeps the rate as a fraction: "16" gives 0.16. Text that does
                                // not parse leaves the last rate in place. The range is not
                                // checked here, so "150" sets 1.5; the validator above is what
                                // refuses it.
                                if (const std::optional<double> n = parsearDecimal(texto.trimmed()))
                                    _tasa = *n / 100;
                            }});
    filaSerie->addWidget(_tasaIva, 1);
    columna->addLayout(filaSerie);

    _siguienteFolio = crearEtiqueta(QString());
    _siguienteFolio->setObjectName(u"siguienteFolio"_s);
    _siguienteFolio->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_siguienteFolio, QColor(colores::gris));
    columna->addWidget(_siguienteFolio);

    columna->addWidget(
        encabezadoSeccion(u"Proveedor de timbrado (PAC, Proveedor Autorizado de Certificación)"_s));
    _notaProveedor = crearEtiqueta(QString());
    _notaProveedor->setObjectName(u"notaProveedor"_s);
    columna->addWidget(_notaProveedor);
    QList<EntradaDropdown<QString>> entradasProveedor;
    for (const auto &[valor, texto] : proveedores())
        entradasProveedor.append({valor, texto});
    _proveedor = new CampoDropdown<QString>(
        _idProveedor, u"Proveedor"_s, true, QString(), entradasProveedor,
        [this](const std::optional<QString> &valor) {
            // With nothing selected the provider falls back to the simulator, and the credential
            // block is redone for the new choice.
            _idProveedor = valor.value_or(u"mock"_s);
            _pintarProveedor();
        });
    columna->addWidget(_proveedor);
    // A container of its own, so _pintarProveedor() can empty and refill it without touching the
    // rest of the form.
    _zonaCredencial = new QWidget;
    auto *credencial = new QVBoxLayout(_zonaCredencial);
    credencial->setContentsMargins(0, 0, 0, 0);
    credencial->setSpacing(8);
    columna->addWidget(_zonaCredencial);

    _reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::contorno);
    _reintentar->setObjectName(u"botonReintentar"_s);
    _reintentar->setIcon(icono(Icono::refrescar, QColor(colores::primario)));
    connect(_reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    columna->addWidget(_reintentar);
    _guardar = crearBoton(u"Guardar configuración"_s);
    _guardar->setObjectName(u"botonGuardar"_s);
    _guardar->setIcon(icono(Icono::guardar, QColor(colores::sobrePrimario)));
    _guardar->setMinimumHeight(44);
    connect(_guardar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(guardar()); });
    columna->addWidget(_guardar);
    columna->addStretch(1);

    _raiz->addWidget(desplazable, 1);
    // Has to come after _notaProveedor and _zonaCredencial exist, since it fills both.
    _pintarProveedor();
}

// Redoes the note and the credential block for _idProveedor. The typed credential and the test
// mode live in members, so they survive the widgets being deleted and made again.
void ConfiguracionFiscalTab::_pintarProveedor()
{
    if (!_zonaCredencial)
        return;
    if (_idProveedor == u"mock"_s) {
        _notaProveedor->setText(u"Modo de prueba: genera comprobantes simulados para probar todo "
                                u"el flujo. NUNCA son válidos ante el SAT (Servicio de "
                                u"Administración Tributaria)."_s);
        colorearEtiqueta(_notaProveedor, QColor(colores::aviso));
    } else {
        _notaProveedor->setText(u"Timbrado real vía %1."_s.arg(_idProveedor));
        colorearEtiqueta(_notaProveedor, QColor(colores::gris));
    }

    auto *columna = static_cast<QVBoxLayout *>(_zonaCredencial->layout());
    // takeAt() hands over the layout item but not its widget, so each is deleted separately. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = columna->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared before the early return, because under the simulator no new widgets replace the ones
    // just scheduled for deletion.
    _credencial = nullptr;
    _pruebas = nullptr;
    _zonaCredencial->setVisible(_idProveedor != u"mock"_s);
    if (_idProveedor == u"mock"_s)
        return;
    // The configuration is only asked whether a key exists. The field starts from what was typed
    // in this session, and a blank one reaches the service as no value.
    const bool hayCredencial = _config && _config->pacTieneApiKey;
    _credencial = new CampoTexto(
        {.texto = _textoCredencial,
         .etiqueta = u"Usuario:contraseña de tu cuenta de %1"_s.arg(_idProveedor),
         .ayuda = hayCredencial ? u"Ya hay una credencial guardada; escribe algo aquí solo si "
                                  u"quieres reemplazarla."_s
                                : u"Formato: usuario:contraseña."_s,
         .oculto = true,
         .alCambiar = [this](const QString &texto) { _textoCredencial = texto; }});
    _credencial->setObjectName(u"campoCredencial"_s);
    columna->addWidget(_credencial);
    _pruebas = new QCheckBox(u"Modo de pruebas (sandbox)"_s);
    _pruebas->setObjectName(u"interruptorPruebas"_s);
    _pruebas->setChecked(_modoPruebas);
    connect(_pruebas, &QCheckBox::toggled, this, [this](bool activo) { _modoPruebas = activo; });
    columna->addWidget(_pruebas);
    auto *subtitulo = crearEtiqueta(u"Desactívalo cuando estés listo para timbrar de verdad"_s);
    subtitulo->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(subtitulo, QColor(colores::textoSecundario));
    columna->addWidget(subtitulo);
}

// Brings visibility, texts and buttons in line with the current state. It can be called at any
// time after the constructor has made _progreso, and callers run it after changing _config,
// _guardando or the load in progress.
void ConfiguracionFiscalTab::_pintar()
{
    // The spinner replaces the form only during a load with no configuration yet; a later reload
    // leaves the form on screen.
    const bool soloProgreso = cargando() && !_config;
    _progreso->setVisible(soloProgreso);
    if (!_formulario)
        return;
    _formulario->setVisible(!soloProgreso);
    _aviso->setVisible(_config && !_config->datosCompletos);
    _siguienteFolio->setVisible(_config.has_value());
    // With series "A" and a current folio of 41 this shows "A-42". Both arguments go into one
    // arg() call, so a "%2" typed in the series is not taken for a placeholder.
    if (_config)
        _siguienteFolio->setText(u"Siguiente folio: %1-%2"_s.arg(
            _serie->texto(), QString::number(_config->folioFacturaActual + 1)));
    // Until a stored configuration is on screen, a save would overwrite it with the defaults.
    _reintentar->setVisible(!_config && !cargando());
    botonEnCurso(_guardar, _guardando, u"Guardar configuración"_s, u"Guardando..."_s);
    // Set after botonEnCurso() so that these conditions have the last word on whether the button
    // can be pressed.
    _guardar->setEnabled(_config && !_guardando && !cargando());
}

// Sends the form's values and shows the outcome. A second click during a save, a missing
// configuration or an invalid field ends it before anything is sent.
QCoro::Task<> ConfiguracionFiscalTab::guardar()
{
    if (_guardando || !_config || !validarFormulario(_formulario))
        co_return;
    QPointer<ConfiguracionFiscalTab> self(this);
    _guardando = true;
    _pintar();
    // Everything is read before the first wait, so edits made while the request is out do not
    // alter what is sent.
    CambiosConfigFiscal cambios;
    cambios.rfc = sinBlancos(_rfc->texto());
    cambios.razonSocial = sinBlancos(_razonSocial->texto());
    cambios.telefono = sinBlancos(_telefono->texto());
    cambios.regimenFiscal = _codigoRegimen;
    cambios.tasaIvaDefault = _tasa;
    cambios.pacProvider = _idProveedor;
    // Taken from the member, not from the field, because _credencial is null under the simulator.
    cambios.pacApiKey = sinBlancos(_textoCredencial);
    cambios.pacModoPruebas = _modoPruebas;
    cambios.serieFactura = sinBlancos(_serie->texto());
    cambios.zonaHoraria = _idZona;
    cambios.codigoPostal = sinBlancos(_codigoPostal->texto());
    std::optional<ConfigFiscalEmpresa> guardada;
    std::exception_ptr falla;
    // The exception is only stored here, since C++ does not allow co_await inside a catch block
    // and the handling below may have to wait for cargar().
    try {
        guardada = co_await _servicio->actualizarConfigEmpresa(_companyId, std::move(cambios));
    } catch (...) {
        falla = std::current_exception();
    }
    // Uses no member, so it can come before the check on self and still runs when the widget was
    // closed during the save.
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (!self)
        co_return;
    // Cleared before the branches, so the repaints inside cargar() no longer show a save in
    // progress.
    _guardando = false;
    if (guardada) {
        // Must come before the move on the next line, which empties guardada's contents into
        // _config.
        establecerZonaHorariaActiva(guardada->zonaHoraria);
        _config = std::move(guardada);
        // Once saved, the typed credential is forgotten and will not be sent again. The redraw
        // needs the new _config in place to tell whether a key is now stored.
        _textoCredencial.clear();
        _pintarProveedor();
        mostrarMensaje(this, u"Configuración fiscal guardada"_s, TipoMensaje::exito);
    } else if (resultado.hecha()) {
        // Saved, but its answer was unreadable: the form shows what the server now has.
        co_await cargar();
        // cargar() waits as well, so the widget may have gone in the meantime and needs a second
        // check.
        if (!self)
            co_return;
        if (_config)
            establecerZonaHorariaActiva(_config->zonaHoraria);
        mostrarMensaje(this, u"Configuración fiscal guardada"_s, TipoMensaje::exito);
    } else {
        // A refusal in red; an unknown outcome in orange, with what was typed kept to compare.
        mostrarMensaje(this,
                       resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje,
                       resultado.desconocida() ? TipoMensaje::aviso : TipoMensaje::error);
    }
    // Re-enables the button after success and failure alike; the paths that return earlier have no
    // widget left to paint.
    _pintar();
}

} // namespace tvx
