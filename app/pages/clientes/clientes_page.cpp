/*
 * Specialises the generic contact page for customers by supplying its texts, its loading and
 * deleting calls, the search fields and the extra detail rows. Loading, paging and card reuse stay
 * in the base class, and the overrides here add to its behaviour. Price levels are fetched beside
 * the first load and kept in _niveles, which the form and the detail view read. Tax data has its
 * own dialog, opened from a button on each card, and a save there reloads the list.
 */
#include "pages/clientes/clientes_page.h"

#include "core/network/network_exception.h"
#include "core/services/cliente_service.h"
#include "core/services/cotizacion_service.h"
#include "core/services/facturacion_service.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/llamada_servicio.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pagina_contactos_impl.h"
#include "core/widgets/tarjeta_contacto.h"
#include "core/widgets/tema.h"
#include "pages/clientes/dialogos_cliente.h"
#include "pages/clientes/importar_clientes.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tvx {

using namespace Qt::StringLiterals;

// The template bodies come from pagina_contactos_impl.h, included above; these lines generate
// their code for Cliente here.
template class PaginaMaestraDe<Cliente>;
template class PaginaContactos<Cliente>;

namespace {

// Also the fallback of _textoNivel when an id matches no loaded level.
const QString kPrecioPublico = u"Precio público (sin nivel)"_s;

AspectoContactos aspectoClientes()
{
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // text has to be inserted at its proper place.
    return {.nombreObjeto = u"clientesPage"_s,
            .titulo = u"Clientes"_s,
            .subtitulo = u"Administra clientes de la empresa activa."_s,
            .etiquetaBusqueda = u"Buscar cliente"_s,
            .botonNuevo = u"Nuevo cliente"_s,
            .nombreBotonNuevo = u"nuevoCliente"_s,
            .sinRegistros = u"Todavía no hay clientes para mostrar."_s,
            .sinCoincidencias = u"No hay clientes que coincidan con la búsqueda."_s,
            .conteo = u"%1 clientes"_s,
            .verInformacion = u"Ver información completa del cliente"_s,
            .creado = u"Cliente creado"_s,
            .actualizado = u"Cliente actualizado"_s,
            .tituloEliminar = u"Eliminar cliente"_s,
            .eliminado = u"Cliente eliminado"_s,
            .claveDuda = u"cliente"_s,
            .icono = Icono::persona,
            .iconoLista = Icono::personas,
            .iconoNuevo = Icono::agregarPersona};
}

} // namespace

// The base receives the service calls as functions, along with the fields to search and the id
// that identifies a customer. Both strings are moved into it, so later code asks companyId() and
// not the parameter.
ClientesPage::ClientesPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaContactos(aspectoClientes(), std::move(companyId), std::move(companyName),
                      {llamadaServicio<&ClienteService::obtenerClientes>,
                       &ClientesPage::camposBusqueda, [](const Cliente &c) { return c.idCliente; }},
                      llamadaServicio<&ClienteService::eliminarCliente>, parent)
{
    _importar = crearBoton(u"Importar clientes"_s, VarianteBoton::contorno);
    _importar->setObjectName(u"importarClientes"_s);
    _importar->setIcon(icono(Icono::subir));
    connect(_importar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirImportacionClientes()); });
    agregarAccion(_importar);
    agregarBotonNuevo();
}

QStringList ClientesPage::camposBusqueda(const Cliente &c)
{
    return {c.nombre, c.email.value_or(QString()), c.telefono.value_or(QString()),
            c.rfc.value_or(QString())};
}

QCoro::Task<> ClientesPage::cargar()
{
    // The base may load many times, but the levels are requested once. The flag goes up before the
    // request starts, so a reload during it does not send another; a failed request is not
    // repeated either.
    if (!_nivelesPedidos) {
        _nivelesPedidos = true;
        lanzarSinEsperar(_cargarNiveles());
    }
    // The base task is returned as it is, so the caller waits for the customers and not for the
    // levels.
    return PaginaContactos::cargar();
}

QCoro::Task<> ClientesPage::_cargarNiveles()
{
    QPointer<ClientesPage> self(this);
    // Tells failure from an empty answer: a company without levels yields an empty list and still
    // counts as loaded, while a failed request leaves this unset.
    std::optional<QList<NivelPrecio>> niveles;
    try {
        CotizacionService servicio;
        niveles = co_await servicio.obtenerNiveles(companyId());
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
    // Emitted after success and failure alike, so a listener waiting for the levels is not left
    // hanging; nivelesCargados() tells which it was.
    emit nivelesTerminados();
}

QWidget *ClientesPage::crearTarjeta(int lugar)
{
    // The cast relies on the base creating a TarjetaContacto for each place.
    auto *tarjeta = static_cast<TarjetaContacto *>(PaginaContactos::crearTarjeta(lugar));
    QToolButton *fiscales =
        tarjeta->agregarBoton(Icono::recibo, QColor(colores::textoSecundario), QString());
    fiscales->setObjectName(u"datosFiscales"_s);
    // Captures the place and not the customer, because a card can be bound to another customer
    // later; the lookup at click time finds the current one.
    connect(fiscales, &QToolButton::clicked, this,
            [this, lugar] { lanzarSinEsperar(abrirDatosFiscales(tarjetas().item(lugar))); });
    return tarjeta;
}

// Sets the icon and tooltip in both cases, since the card may still show the state of the customer
// it held before. The button is found by the name given in crearTarjeta, so the two must match.
void ClientesPage::enlazarTarjeta(QWidget *tarjeta, const Cliente &cliente)
{
    PaginaContactos::enlazarTarjeta(tarjeta, cliente);
    const bool completos = cliente.datosFiscalesCompletos();
    auto *fiscales = tarjeta->findChild<QToolButton *>(u"datosFiscales"_s);
    fiscales->setIcon(
        icono(Icono::recibo, QColor(completos ? colores::exito : colores::textoSecundario)));
    fiscales->setToolTip(completos ? u"Datos fiscales (completos)"_s
                                   : u"Datos fiscales (para facturar a su nombre)"_s);
}

DialogoGuardado *ClientesPage::crearFormulario(const std::optional<Cliente> &cliente)
{
    // The flag goes along with the list so the form can tell "no levels exist" from "levels not
    // read".
    return crearDialogoCliente(this, companyId(), cliente, _niveles, _nivelesCargados);
}

// The customer is taken by value because the coroutine outlives the call, and a reference into the
// list could be left dangling by a reload.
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
    // The dialog needs this page as its parent, so it is not created if the page closed while the
    // catalogues were loading.
    if (!self)
        co_return;
    auto *dialogo = crearDialogoDatosFiscales(this, cliente,
                                              leerEntradasCatalogo(catalogos, "regimenes_fiscales"),
                                              leerEntradasCatalogo(catalogos, "usos_cfdi"));
    revisarGuardado(dialogo->guardia());
    const Guardado guardado = co_await esperarGuardado(dialogo);
    // Covers both a page destroyed while the dialog was open and a dialog closed without saving;
    // in neither case is there anything to reload.
    if (!self || !guardado)
        co_return;
    const QString mensaje = guardado.mensaje(u"Datos fiscales guardados"_s);
    co_await recargarConMensaje(mensaje);
}

QString ClientesPage::_textoNivel(const std::optional<QString> &idNivel) const
{
    // A customer without a level, or with an id not found in _niveles, gets the public price text.
    if (idNivel)
        for (const NivelPrecio &nivel : _niveles)
            if (nivel.idNivel == *idNivel)
                return nivel.nombre;
    return kPrecioPublico;
}

QList<CampoInfo> ClientesPage::filasExtra(const Cliente &cliente) const
{
    const auto texto = [](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    // Three outcomes: no date gives "Todavía no", a valid date gives "Sí, el" plus the day in the
    // active time zone, and a date that could not be read gives "Sí, el —", because its presence
    // still shows that the customer was informed.
    QString aviso = u"Todavía no"_s;
    if (cliente.datosInformadosEn)
        aviso = u"Sí, el %1"_s.arg(
            cliente.datosInformadosEn->isValid()
                ? formatearFechaSinCeros(enZonaActiva(*cliente.datosInformadosEn))
                : u"—"_s);
    return {
        {u"Nivel de precio"_s, _textoNivel(cliente.idNivelPrecio)},
        {u"RFC (Registro Federal de Contribuyentes)"_s, texto(cliente.rfc)},
        {u"Razón social"_s, texto(cliente.razonSocial)},
        {u"Régimen fiscal"_s, texto(cliente.regimenFiscal)},
        {u"Uso de CFDI habitual"_s, texto(cliente.usoCfdiDefault)},
        {u"Aviso de privacidad informado"_s, aviso},
    };
}

QCoro::Task<> ClientesPage::abrirImportacionClientes()
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    // Not a coroutine itself: the dialog is created right away and the wizard's task is handed to
    // the caller.
    return importarConAsistente(
        new ImportarClientesDialog(companyId(), rutinas.seleccionar, rutinas.guardar, this));
}

} // namespace tvx
