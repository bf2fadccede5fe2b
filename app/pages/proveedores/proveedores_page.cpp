#include "pages/proveedores/proveedores_page.h"

#include "core/network/network_exception.h"
#include "core/services/proveedor_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/tarjeta_contacto.h"
#include "core/widgets/tema.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Values, not references: the dialog may close while the request runs.
QCoro::Task<> guardarProveedor(QString idEmpresa, std::optional<QString> idProveedor,
                               DatosProveedor datos)
{
    ProveedorService servicio;
    if (idProveedor)
        co_await servicio.actualizarProveedor(*idProveedor, std::move(datos));
    else
        co_await servicio.crearProveedor(std::move(idEmpresa), std::move(datos));
}

QCoro::Task<> borrarProveedor(QString id)
{
    ProveedorService servicio;
    co_await servicio.eliminarProveedor(std::move(id));
}

} // namespace

ProveedoresPage::ProveedoresPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaMaestra(u"Proveedores"_s, u"Administra proveedores de la empresa activa."_s,
                    companyName, u"Buscar proveedor"_s, parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _lista(&ProveedoresPage::camposBusqueda, [](const Proveedor &p) { return p.idProveedor; }),
      _tarjetas([this](int lugar) { return _crearTarjeta(lugar); },
                [](QWidget *tarjeta, const Proveedor &p) {
                    static_cast<TarjetaContacto *>(tarjeta)->establecer(p.nombre, p.telefono,
                                                                        p.email);
                })
{
    setObjectName(u"proveedoresPage"_s);
    establecerAnchosTarjeta(420, 500);
    _nuevo = crearBoton(u"Nuevo proveedor"_s, VarianteBoton::lleno);
    _nuevo->setObjectName(u"nuevoProveedor"_s);
    _nuevo->setIcon(icono(Icono::camion, QColor(colores::sobrePrimario)));
    connect(_nuevo, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirFormularioProveedor()); });
    agregarAccion(_nuevo);
    _chips = {agregarChip(Icono::camion, QString()), agregarChip(Icono::buscar, QString())};
    redibujar();
}

QStringList ProveedoresPage::camposBusqueda(const Proveedor &p)
{
    return {p.nombre, p.email.value_or(QString()), p.telefono.value_or(QString())};
}

QCoro::Task<> ProveedoresPage::cargar()
{
    QPointer<ProveedoresPage> self(this);
    const int numero = guardia().iniciar();
    mostrarCargando();
    redibujar();
    QString error;
    std::optional<QList<Proveedor>> proveedores;
    // Taken now: the page may be gone when the list arrives.
    const auto campos = _lista.campos();
    QList<QString> textos;
    try {
        ProveedorService servicio;
        proveedores = co_await servicio.obtenerProveedores(_companyId);
        auto lectura = textosBusquedaEnSegundoPlano<Proveedor>(*proveedores, campos);
        textos = co_await std::move(lectura);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self || !guardia().terminar(numero))
        co_return;
    terminarCarga(error);
    if (proveedores)
        _lista.establecer(std::move(*proveedores), std::move(textos));
    redibujar();
}

void ProveedoresPage::redibujar()
{
    const qsizetype filtrados = _lista.cantidadFiltrados();
    mostrarPagina(_tarjetas, _lista.paginaVisible(), filtrados,
                 proveedores().isEmpty() ? u"Todavía no hay proveedores para mostrar."_s
                                         : u"No hay proveedores que coincidan con la búsqueda."_s,
                 Icono::camion);
    _chips.at(0)->establecerTexto(formatearEntero(proveedores().size()) + u" proveedores"_s);
    _chips.at(1)->establecerTexto(formatearEntero(filtrados) + u" visibles"_s);
}

void ProveedoresPage::alCambiarConsulta(const QString &consulta)
{
    _lista.establecerConsulta(consulta);
}

void ProveedoresPage::alCambiarPagina(bool siguiente)
{
    siguiente ? _lista.avanzar() : _lista.retroceder();
}

QWidget *ProveedoresPage::_crearTarjeta(int lugar)
{
    auto *tarjeta = new TarjetaContacto(Icono::camion, {}, {}, {},
                                        u"Ver información completa del proveedor"_s);
    // The card is bound again as the list changes: each action reads what it shows now.
    connect(tarjeta, &TarjetaContacto::informacionPedida, this,
            [this, lugar] { mostrarInfoProveedor(_tarjetas.item(lugar)); });
    connect(tarjeta, &TarjetaContacto::edicionPedida, this, [this, lugar] {
        lanzarSinEsperar(abrirFormularioProveedor(_tarjetas.item(lugar)));
    });
    connect(tarjeta, &TarjetaContacto::eliminacionPedida, this,
            [this, lugar] { lanzarSinEsperar(eliminarProveedor(_tarjetas.item(lugar))); });
    return tarjeta;
}

QCoro::Task<> ProveedoresPage::abrirFormularioProveedor(std::optional<Proveedor> proveedor)
{
    QPointer<ProveedoresPage> self(this);
    const bool editando = proveedor.has_value();
    auto *dialogo = new DialogoGuardado(editando ? u"Editar proveedor"_s : u"Nuevo proveedor"_s,
                                        editando ? u"Guardar cambios"_s : u"Crear"_s, 420, this);
    DatosContacto inicial;
    if (proveedor)
        inicial = {proveedor->nombre,      proveedor->telefono, proveedor->email,
                   proveedor->direccion,   proveedor->ciudad,   proveedor->estado,
                   proveedor->codigoPostal};
    auto *campos = new CamposContacto(inicial, dialogo);
    dialogo->contenido()->addWidget(campos);
    std::optional<QString> idProveedor;
    if (proveedor)
        idProveedor = proveedor->idProveedor;
    dialogo->establecerGuardar([campos, idProveedor, idEmpresa = _companyId] {
        return guardarProveedor(idEmpresa, idProveedor, campos->datos());
    });

    GuardiaReenvio::AlEnviar alEnviar;
    if (!editando) {
        // A new supplier landed when one with the same name, phone and e-mail appeared.
        std::function<const QList<Proveedor> &()> lista = [this]() -> const QList<Proveedor> & {
            return proveedores();
        };
        std::function<std::function<bool(const Proveedor &)>()> firma = [campos] {
            const DatosContacto datos = campos->datos();
            return std::function<bool(const Proveedor &)>([datos](const Proveedor &p) {
                return p.nombre == datos.nombre && p.telefono == datos.telefono &&
                       p.email == datos.email;
            });
        };
        alEnviar = reconocerAlta<Proveedor>(
            lista, [](const Proveedor &p) { return p.idProveedor; }, firma);
        // The same supplier typed in a new dialog asks first while one may have landed.
        dialogo->guardia()->recordarEn(
            [campos]() -> QString { return u"proveedor\n"_s + campos->datos().nombre; });
    }
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return textoError(); }, std::move(alEnviar));
    const Guardado guardado = co_await esperarGuardado(dialogo);
    if (!self || !guardado)
        co_return;
    const QString mensaje =
        guardado.mensaje(editando ? u"Proveedor actualizado"_s : u"Proveedor creado"_s);
    co_await recargarConMensaje(mensaje);
}

QDialog *ProveedoresPage::mostrarInfoProveedor(const Proveedor &proveedor)
{
    const auto texto = [](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    const QList<CampoInfo> filas{
        {u"Teléfono"_s, texto(proveedor.telefono)},
        {u"Email"_s, texto(proveedor.email)},
        {u"Dirección"_s, texto(proveedor.direccion)},
        {u"Ciudad"_s, texto(proveedor.ciudad)},
        {u"Estado"_s, texto(proveedor.estado)},
        {u"Código postal"_s, texto(proveedor.codigoPostal)},
    };
    return mostrarInfoDetalle(this, filas, Icono::camion, proveedor.nombre);
}

QCoro::Task<> ProveedoresPage::eliminarProveedor(Proveedor proveedor)
{
    const QString id = proveedor.idProveedor;
    std::function<bool()> sigue = [this, id] {
        return std::any_of(proveedores().cbegin(), proveedores().cend(),
                           [&id](const Proveedor &p) { return p.idProveedor == id; });
    };
    return eliminarConfirmado(
        u"proveedor"_s, proveedor.nombre, [id] { return borrarProveedor(id); },
        u"Proveedor eliminado"_s, std::move(sigue));
}

} // namespace tvx
