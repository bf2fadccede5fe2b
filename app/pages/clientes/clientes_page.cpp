#include "pages/clientes/clientes_page.h"

#include "core/network/network_exception.h"
#include "core/services/cliente_service.h"
#include "core/services/cotizacion_service.h"
#include "core/services/facturacion_service.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/tarjeta_contacto.h"
#include "core/widgets/tema.h"
#include "pages/clientes/dialogos_cliente.h"
#include "pages/clientes/importar_clientes.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

const QString kPrecioPublico = u"Precio público (sin nivel)"_s;

QCoro::Task<> borrarCliente(QString id)
{
    ClienteService servicio;
    co_await servicio.eliminarCliente(std::move(id));
}

} // namespace

ClientesPage::ClientesPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaMaestra(u"Clientes"_s, u"Administra clientes de la empresa activa."_s, companyName,
                    u"Buscar cliente"_s, parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _lista(&ClientesPage::camposBusqueda, [](const Cliente &c) { return c.idCliente; }),
      _tarjetas([this](int lugar) { return _crearTarjeta(lugar); },
                [this](QWidget *tarjeta, const Cliente &c) { _enlazarTarjeta(tarjeta, c); })
{
    setObjectName(u"clientesPage"_s);
    establecerAnchosTarjeta(420, 500);
    _importar = crearBoton(u"Importar clientes"_s, VarianteBoton::contorno);
    _importar->setObjectName(u"importarClientes"_s);
    _importar->setIcon(icono(Icono::subir));
    connect(_importar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirImportacionClientes()); });
    agregarAccion(_importar);
    _nuevo = crearBoton(u"Nuevo cliente"_s, VarianteBoton::lleno);
    _nuevo->setObjectName(u"nuevoCliente"_s);
    _nuevo->setIcon(icono(Icono::agregarPersona, QColor(colores::sobrePrimario)));
    connect(_nuevo, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirFormularioCliente()); });
    agregarAccion(_nuevo);
    _chips = {agregarChip(Icono::personas, QString()), agregarChip(Icono::buscar, QString())};
    redibujar();
}

QStringList ClientesPage::camposBusqueda(const Cliente &c)
{
    return {c.nombre, c.email.value_or(QString()), c.telefono.value_or(QString()),
            c.rfc.value_or(QString())};
}

QCoro::Task<> ClientesPage::cargar()
{
    if (!_nivelesPedidos) {
        _nivelesPedidos = true;
        lanzarSinEsperar(_cargarNiveles());
    }
    QPointer<ClientesPage> self(this);
    const int numero = guardia().iniciar();
    mostrarCargando();
    redibujar();
    QString error;
    std::optional<QList<Cliente>> clientes;
    // Taken now: the page may be gone when the list arrives.
    const auto campos = _lista.campos();
    QList<QString> textos;
    try {
        ClienteService servicio;
        clientes = co_await servicio.obtenerClientes(_companyId);
        auto lectura = textosBusquedaEnSegundoPlano<Cliente>(*clientes, campos);
        textos = co_await std::move(lectura);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self || !guardia().terminar(numero))
        co_return;
    terminarCarga(error);
    if (clientes)
        _lista.establecer(std::move(*clientes), std::move(textos));
    redibujar();
}

QCoro::Task<> ClientesPage::_cargarNiveles()
{
    QPointer<ClientesPage> self(this);
    std::optional<QList<NivelPrecio>> niveles;
    try {
        CotizacionService servicio;
        niveles = co_await servicio.obtenerNiveles(_companyId);
    } catch (const ErrorHttp &) {
        // The level choice then offers only the public price.
    } catch (...) {
        reportarExcepcionActual();
    }
    if (!self)
        co_return;
    if (niveles) {
        _niveles = std::move(*niveles);
        _nivelesCargados = true;
    }
    emit nivelesTerminados();
}

void ClientesPage::redibujar()
{
    const qsizetype filtrados = _lista.cantidadFiltrados();
    mostrarPagina(_tarjetas, _lista.paginaVisible(), filtrados,
                 clientes().isEmpty() ? u"Todavía no hay clientes para mostrar."_s
                                      : u"No hay clientes que coincidan con la búsqueda."_s,
                 Icono::personas);
    _chips.at(0)->establecerTexto(formatearEntero(clientes().size()) + u" clientes"_s);
    _chips.at(1)->establecerTexto(formatearEntero(filtrados) + u" visibles"_s);
}

void ClientesPage::alCambiarConsulta(const QString &consulta)
{
    _lista.establecerConsulta(consulta);
}

void ClientesPage::alCambiarPagina(bool siguiente)
{
    siguiente ? _lista.avanzar() : _lista.retroceder();
}

QWidget *ClientesPage::_crearTarjeta(int lugar)
{
    auto *tarjeta = new TarjetaContacto(Icono::persona, {}, {}, {},
                                        u"Ver información completa del cliente"_s);
    QToolButton *fiscales = tarjeta->agregarBoton(Icono::recibo, QColor(colores::textoSecundario),
                                                  QString());
    fiscales->setObjectName(u"datosFiscales"_s);
    // The card is bound again as the list changes: each action reads what it shows now.
    connect(fiscales, &QToolButton::clicked, this,
            [this, lugar] { lanzarSinEsperar(abrirDatosFiscales(_tarjetas.item(lugar))); });
    connect(tarjeta, &TarjetaContacto::informacionPedida, this,
            [this, lugar] { mostrarInfoCliente(_tarjetas.item(lugar)); });
    connect(tarjeta, &TarjetaContacto::edicionPedida, this,
            [this, lugar] { lanzarSinEsperar(abrirFormularioCliente(_tarjetas.item(lugar))); });
    connect(tarjeta, &TarjetaContacto::eliminacionPedida, this,
            [this, lugar] { lanzarSinEsperar(eliminarCliente(_tarjetas.item(lugar))); });
    return tarjeta;
}

void ClientesPage::_enlazarTarjeta(QWidget *tarjeta, const Cliente &cliente)
{
    auto *contacto = static_cast<TarjetaContacto *>(tarjeta);
    contacto->establecer(cliente.nombre, cliente.telefono, cliente.email);
    const bool completos = cliente.datosFiscalesCompletos();
    auto *fiscales = contacto->findChild<QToolButton *>(u"datosFiscales"_s);
    fiscales->setIcon(
        icono(Icono::recibo, QColor(completos ? colores::exito : colores::textoSecundario)));
    fiscales->setToolTip(completos ? u"Datos fiscales (completos)"_s
                                   : u"Datos fiscales (para facturar a su nombre)"_s);
}

QCoro::Task<> ClientesPage::abrirFormularioCliente(std::optional<Cliente> cliente)
{
    QPointer<ClientesPage> self(this);
    const bool editando = cliente.has_value();
    auto *dialogo = crearDialogoCliente(this, _companyId, cliente, _niveles, _nivelesCargados);
    GuardiaReenvio::AlEnviar alEnviar;
    if (!editando) {
        // A new customer landed when one with the same name, phone and e-mail appeared.
        auto *campos = dialogo->findChild<CamposContacto *>();
        std::function<const QList<Cliente> &()> lista = [this]() -> const QList<Cliente> & {
            return clientes();
        };
        std::function<std::function<bool(const Cliente &)>()> firma = [campos] {
            const DatosContacto datos = campos->datos();
            return std::function<bool(const Cliente &)>([datos](const Cliente &c) {
                return c.nombre == datos.nombre && c.telefono == datos.telefono &&
                       c.email == datos.email;
            });
        };
        alEnviar = reconocerAlta<Cliente>(
            lista, [](const Cliente &c) { return c.idCliente; }, firma);
        // The same customer typed in a new dialog asks first while one may have landed.
        dialogo->guardia()->recordarEn(
            [campos]() -> QString { return u"cliente\n"_s + campos->datos().nombre; });
    }
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return textoError(); }, std::move(alEnviar));
    const Guardado guardado = co_await esperarGuardado(dialogo);
    if (!self || !guardado)
        co_return;
    const QString mensaje =
        guardado.mensaje(editando ? u"Cliente actualizado"_s : u"Cliente creado"_s);
    co_await recargarConMensaje(mensaje);
}

QCoro::Task<> ClientesPage::abrirDatosFiscales(Cliente cliente)
{
    QPointer<ClientesPage> self(this);
    Json catalogos;
    try {
        FacturacionService servicio;
        catalogos = co_await servicio.obtenerCatalogos();
    } catch (const ErrorHttp &) {
        // Without catalogues the stored codes are still offered as they are.
    } catch (...) {
        reportarExcepcionActual();
    }
    if (!self)
        co_return;
    auto *dialogo = crearDialogoDatosFiscales(this, cliente,
                                              leerEntradasCatalogo(catalogos, "regimenes_fiscales"),
                                              leerEntradasCatalogo(catalogos, "usos_cfdi"));
    revisarEnPagina(dialogo->guardia(), this, [this] { return textoError(); }, {});
    const Guardado guardado = co_await esperarGuardado(dialogo);
    if (!self || !guardado)
        co_return;
    const QString mensaje = guardado.mensaje(u"Datos fiscales guardados"_s);
    co_await recargarConMensaje(mensaje);
}

QString ClientesPage::_textoNivel(const std::optional<QString> &idNivel) const
{
    if (idNivel)
        for (const NivelPrecio &nivel : _niveles)
            if (nivel.idNivel == *idNivel)
                return nivel.nombre;
    return kPrecioPublico;
}

QDialog *ClientesPage::mostrarInfoCliente(const Cliente &cliente)
{
    const auto texto = [](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    QString aviso = u"Todavía no"_s;
    if (cliente.datosInformadosEn)
        aviso =
            u"Sí, el "_s + (cliente.datosInformadosEn->isValid()
                                ? formatearFechaSinCeros(enZonaActiva(*cliente.datosInformadosEn))
                                : u"—"_s);
    const QList<CampoInfo> filas{
        {u"Teléfono"_s, texto(cliente.telefono)},
        {u"Email"_s, texto(cliente.email)},
        {u"Dirección"_s, texto(cliente.direccion)},
        {u"Ciudad"_s, texto(cliente.ciudad)},
        {u"Estado"_s, texto(cliente.estado)},
        {u"Código postal"_s, texto(cliente.codigoPostal)},
        {u"Nivel de precio"_s, _textoNivel(cliente.idNivelPrecio)},
        {u"RFC (Registro Federal de Contribuyentes)"_s, texto(cliente.rfc)},
        {u"Razón social"_s, texto(cliente.razonSocial)},
        {u"Régimen fiscal"_s, texto(cliente.regimenFiscal)},
        {u"Uso de CFDI habitual"_s, texto(cliente.usoCfdiDefault)},
        {u"Aviso de privacidad informado"_s, aviso},
    };
    return mostrarInfoDetalle(this, filas, Icono::persona, cliente.nombre);
}

QCoro::Task<> ClientesPage::eliminarCliente(Cliente cliente)
{
    const QString id = cliente.idCliente;
    std::function<bool()> sigue = [this, id] {
        return std::any_of(clientes().cbegin(), clientes().cend(),
                           [&id](const Cliente &c) { return c.idCliente == id; });
    };
    return eliminarConfirmado(
        u"cliente"_s, cliente.nombre, [id] { return borrarCliente(id); }, u"Cliente eliminado"_s,
        std::move(sigue));
}

QCoro::Task<> ClientesPage::abrirImportacionClientes()
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    QPointer<ClientesPage> self(this);
    // Named locals: GCC 12 can corrupt a temporary handed to a coroutine inside co_await.
    std::function<QCoro::Task<>()> recargar = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->cargar();
        if (!self)
            co_return;
        self->_lista.lote().reiniciar();
        self->redibujar();
    };
    auto *dialogo = new ImportarClientesDialog(_companyId, rutinas.seleccionar, rutinas.guardar, this);
    co_await importarDesdePagina(this, dialogo, true, std::move(recargar));
}

} // namespace tvx
