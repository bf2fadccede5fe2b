/*
 * Fills in a generic contacts page for suppliers. The constructor hands the PaginaContactos base
 * its texts and icons, the service calls that load and delete, the searched fields and the way to
 * get an id. crearFormulario builds the dialog for both creating and editing; its save callback
 * reads the fields and starts guardarProveedor, which updates when it has an id and creates when
 * it has none.
 */
#include "pages/proveedores/proveedores_page.h"

#include "core/services/proveedor_service.h"
#include "core/utils/llamada_servicio.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/pagina_contactos_impl.h"

#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

// Explicit instantiation emits the members of both templates for Proveedor in this translation
// unit.
template class PaginaMaestraDe<Proveedor>;
template class PaginaContactos<Proveedor>;

namespace {

// Values, not references: the dialog may close while the request runs.
QCoro::Task<> guardarProveedor(QString idEmpresa, std::optional<QString> idProveedor,
                               DatosProveedor datos)
{
    // A local of the coroutine, so it lives in the frame until the awaited request ends.
    ProveedorService servicio;
    // The company id is used only when creating; an update goes by the supplier's own id.
    if (idProveedor)
        co_await servicio.actualizarProveedor(*idProveedor, std::move(datos));
    else
        co_await servicio.crearProveedor(std::move(idEmpresa), std::move(datos));
}

// The searched texts of one supplier: name, e-mail and phone.
QStringList camposProveedor(const Proveedor &p)
{
    // A missing e-mail or phone becomes an empty string, so the list has three entries for every
    // supplier.
    return {p.nombre, p.email.value_or(QString()), p.telefono.value_or(QString())};
}

// Designated initializers must follow the order in which AspectoContactos declares its members, so
// a new text goes in at its declared place.
AspectoContactos aspectoProveedores()
{
    return {.nombreObjeto = u"proveedoresPage"_s,
            .titulo = u"Proveedores"_s,
            .subtitulo = u"Administra proveedores de la empresa activa."_s,
            .etiquetaBusqueda = u"Buscar proveedor"_s,
            .botonNuevo = u"Nuevo proveedor"_s,
            .nombreBotonNuevo = u"nuevoProveedor"_s,
            .sinRegistros = u"Todavía no hay proveedores para mostrar."_s,
            .sinCoincidencias = u"No hay proveedores que coincidan con la búsqueda."_s,
            .conteo = u"%1 proveedores"_s,
            .verInformacion = u"Ver información completa del proveedor"_s,
            .creado = u"Proveedor creado"_s,
            .actualizado = u"Proveedor actualizado"_s,
            .tituloEliminar = u"Eliminar proveedor"_s,
            .eliminado = u"Proveedor eliminado"_s,
            .claveDuda = u"proveedor"_s,
            .icono = Icono::camion,
            .iconoLista = Icono::camion,
            .iconoNuevo = Icono::camion};
}

} // namespace

ProveedoresPage::ProveedoresPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaContactos(aspectoProveedores(), std::move(companyId), std::move(companyName),
                      {llamadaServicio<&ProveedorService::obtenerProveedores>, &camposProveedor,
                       [](const Proveedor &p) { return p.idProveedor; }},
                      llamadaServicio<&ProveedorService::eliminarProveedor>, parent)
{
    agregarBotonNuevo();
}

DialogoGuardado *ProveedoresPage::crearFormulario(const std::optional<Proveedor> &proveedor)
{
    const bool editando = proveedor.has_value();
    auto *dialogo = new DialogoGuardado(editando ? u"Editar proveedor"_s : u"Nuevo proveedor"_s,
                                        editando ? u"Guardar cambios"_s : u"Crear"_s, 420, this);
    // Stays default-constructed when creating. When editing it is filled by position, so the order
    // below must match the members of DatosContacto.
    DatosContacto inicial;
    if (proveedor)
        inicial = {proveedor->nombre,      proveedor->telefono, proveedor->email,
                   proveedor->direccion,   proveedor->ciudad,   proveedor->estado,
                   proveedor->codigoPostal};
    auto *campos = new CamposContacto(inicial, dialogo);
    dialogo->contenido()->addWidget(campos);
    // Copied out because the supplier is only a reference here, while the callback runs later,
    // when the person saves.
    std::optional<QString> idProveedor;
    if (proveedor)
        idProveedor = proveedor->idProveedor;
    // The lambda is not a coroutine: it reads the fields at once and passes values on, so the
    // running request needs neither its captures nor the widgets.
    dialogo->establecerGuardar([campos, idProveedor, idEmpresa = companyId()] {
        return guardarProveedor(idEmpresa, idProveedor, campos->datos());
    });
    return dialogo;
}

} // namespace tvx
