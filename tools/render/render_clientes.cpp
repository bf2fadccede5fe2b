// The suppliers and customers pages against the fake server: each page loaded, its create and
// edit dialogs, and the customer's tax-data and detail dialogs.
#include "registro_render.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "entorno_pruebas.h"
#include "formularios_prueba.h"
#include "pages/clientes/clientes_page.h"
#include "pages/proveedores/proveedores_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_clientes {

using tvx::render::esperarHasta;
using tvx::render::servidorEn;

namespace {


// Hands back the same page with its own type, so a caller can build the page in the argument and
// go on to use its methods. The page must not be loading when the wait ends for its lists to be of
// use to the scenes that read them.
template <class Pagina> Pagina *mostrar(QWidget *ventana, Pagina *pagina, int alto)
{
    ventana->resize(1280, alto);
    // Follows the window's resize, because the page copies the size the window has at this moment.
    pagina->resize(ventana->size());
    pagina->show();
    esperarHasta([pagina] { return !pagina->cargando(); }, 8000);
    return pagina;
}

// Waits for a dialog that a launched form is about to open. The condition stores the pointer it
// tests, so the dialog found is the one returned; the result is null if the wait ends without one.
QDialog *dialogoAbiertoEn(QWidget *pagina)
{
    QDialog *dialogo = nullptr;
    esperarHasta([&] { return (dialogo = dialogoVisible(pagina)) != nullptr; }, 8000);
    return dialogo;
}

// The rows go from a full address to none, and a missing value comes in both forms: pr2 leaves the
// address keys out, while pr4 has its telephone and e-mail as null.
Json proveedoresDemo()
{
    return parsearJson(R"([
        {"id_proveedor": "pr1", "nombre": "Distribuidora de Autopartes de Occidente",
         "telefono": "33 3633 4000", "email": "ventas@dao.mx", "direccion": "Av. Vallarta 5100",
         "ciudad": "Zapopan", "estado": "Jalisco", "codigo_postal": "45010"},
        {"id_proveedor": "pr2", "nombre": "Frenos y Embragues del Bajío",
         "telefono": "477 712 3300", "email": "pedidos@frenosbajio.mx"},
        {"id_proveedor": "pr3", "nombre": "Eléctrica Automotriz Nacional",
         "telefono": "55 5588 1200", "email": null},
        {"id_proveedor": "pr4", "nombre": "Lubricantes La Presa", "telefono": null,
         "email": null}])");
}

ProveedoresPage *paginaProveedores(QWidget *ventana, int alto = 900)
{
    ServidorFalso *servidor = servidorEn(ventana);
    // The answer is set before the page on the next line is constructed, so its first request
    // finds it.
    servidor->responder("GET", "/proveedores/12", Respuesta::json(proveedoresDemo()));
    return mostrar(ventana, new ProveedoresPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana),
                   alto);
}

// Customer c1 has the tax fields filled in and c2 has none, which is why the edit and tax-data
// scenes pick those two. The price level ids n1 and n2 must match the levels served in
// paginaClientes(). The timestamp of c1 falls at 02:00 UTC, so in a zone six hours behind it
// belongs to the previous day, 5 March.
Json clientesDemo()
{
    return parsearJson(R"([
        {"id_cliente": "c1", "nombre": "Taller Mecánico Hermanos López",
         "telefono": "33 3650 1122", "email": "compras@tallerlopez.mx",
         "direccion": "Calle Industria 210", "ciudad": "Zapopan", "estado": "Jalisco",
         "codigo_postal": "45100", "id_nivel_precio": "n2", "rfc": "THL150320KJ4",
         "razon_social": "Taller Mecánico Hermanos López S. de R.L.", "regimen_fiscal": "601",
         "uso_cfdi_default": "G01", "datos_informados_en": "2025-03-06T02:00:00Z"},
        {"id_cliente": "c2", "nombre": "María Fernández", "telefono": "33 1987 4410",
         "email": null, "ciudad": "Guadalajara"},
        {"id_cliente": "c3", "nombre": "Transportes del Valle", "telefono": "33 3812 7700",
         "email": "flotilla@transvalle.mx", "id_nivel_precio": "n1"},
        {"id_cliente": "c4", "nombre": "Roberto Sánchez", "telefono": null, "email": null}])");
}

ClientesPage *paginaClientes(QWidget *ventana, int alto = 900)
{
    // Sets the time zone before the page exists, so dates do not depend on a zone set earlier in
    // the same run.
    establecerZonaHorariaActiva(kZonaPorDefecto);
    ServidorFalso *servidor = servidorEn(ventana);
    servidor->responder("GET", "/clientes/12", Respuesta::json(clientesDemo()));
    servidor->responder("GET", "/niveles_precio/12",
                        Respuesta::json(parsearJson(
                            R"([{"id_nivel": "n1", "nombre": "Mayoreo", "descuento_pct": 10},
                                {"id_nivel": "n2", "nombre": "Taller", "descuento_pct": 15}])")));
    // The codes 601 and G01 are the ones customer c1 carries, so both can be found in these
    // catalogues.
    servidor->responder("GET", "/facturacion/catalogos",
                        Respuesta::json(parsearJson(
                            R"({"regimenes_fiscales": {"601": "General de Ley Personas Morales",
                                       "612": "Personas Físicas con Actividades Empresariales"},
                "usos_cfdi": {"G01": "Adquisición de mercancías",
                              "G03": "Gastos en general"}})")));
    auto *pagina =
        mostrar(ventana, new ClientesPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana), alto);
    // The price levels have a flag of their own, which the wait in mostrar() does not look at;
    // without this second wait a scene could go on before they arrive.
    esperarHasta([pagina] { return pagina->nivelesCargados(); }, 8000);
    return pagina;
}

} // namespace

TVX_RENDER(proveedores_pagina)
{
    return paginaProveedores(ventana);
}

TVX_RENDER(proveedores_crear)
{
    auto *pagina = paginaProveedores(ventana);
    // Launched without waiting for its result, so this function can go on to find the dialog while
    // it is still open.
    lanzarSinEsperar(pagina->abrirFormulario());
    return dialogoAbiertoEn(pagina);
}

TVX_RENDER(proveedores_editar)
{
    auto *pagina = paginaProveedores(ventana);
    // first() needs a loaded list; pr1, the first supplier served, is the one with every field
    // filled in.
    lanzarSinEsperar(pagina->abrirFormulario(pagina->proveedores().first()));
    return dialogoAbiertoEn(pagina);
}

TVX_RENDER(clientes_pagina)
{
    return paginaClientes(ventana);
}

TVX_RENDER(clientes_crear)
{
    auto *pagina = paginaClientes(ventana);
    lanzarSinEsperar(pagina->abrirFormulario());
    return dialogoAbiertoEn(pagina);
}

TVX_RENDER(clientes_editar)
{
    auto *pagina = paginaClientes(ventana);
    lanzarSinEsperar(pagina->abrirFormulario(pagina->clientes().first()));
    return dialogoAbiertoEn(pagina);
}

TVX_RENDER(clientes_fiscales)
{
    auto *pagina = paginaClientes(ventana);
    // Index 1 is c2 in the order served, a customer with no tax data, so the dialog starts from
    // missing values.
    lanzarSinEsperar(pagina->abrirDatosFiscales(pagina->clientes().at(1)));
    return dialogoAbiertoEn(pagina);
}

TVX_RENDER(clientes_detalle)
{
    auto *pagina = paginaClientes(ventana);
    // mostrarInfo() returns the widget to render directly, so nothing has to be launched or waited
    // for here.
    return pagina->mostrarInfo(pagina->clientes().first());
}

} // namespace render_clientes
