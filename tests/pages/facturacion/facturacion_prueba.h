// What the invoicing page tests share: configurations, sales and invoices as the server sends
// them, and the page shown on one of its tabs against the fake server.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/pestanas_frescas.h"
#include "entorno_pagina.h"
#include "pages/facturacion/configuracion_fiscal_tab.h"
#include "pages/facturacion/facturacion_page.h"
#include "pages/facturacion/generar_factura_tab.h"
#include "pages/facturacion/historial_facturas_tab.h"

#include <QtTest>

#include <memory>

namespace tvx::test {

// The 12 in this route and in kRutaFacturas must match the id that abrir gives the page, or the
// scripted answers won't be the ones it asks for.
inline const char *const kRutaConfig = "/facturacion/empresa/12";
inline const char *const kRutaCatalogos = "/facturacion/catalogos";
inline const char *const kRutaFacturas = "/facturacion/12";

// Each call builds a new object, so a test can change its copy without affecting others. The
// provider key appears only as a flag saying that it exists.
inline Json configFiscal()
{
    return Json{{"rfc", "RUAA800101XX1"},
                {"razon_social", "Refacciones Ruiz"},
                {"regimen_fiscal", "601"},
                {"tasa_iva_default", 0.158},
                {"pac_provider", "facturama"},
                {"pac_tiene_api_key", true},
                {"pac_modo_pruebas", false},
                {"serie_factura", "A"},
                {"folio_factura_actual", 41},
                {"datos_completos", true},
                {"zona_horaria", "America/Cancun"},
                {"codigo_postal", "06600"}};
}

inline Json catalogos()
{
    // A braced list of pairs that start with text becomes an object, so the regimes map code to
    // name. The empty usos_cfdi needs Json::object() to be {}.
    return Json{{"regimenes_fiscales",
                 Json{{"601", "General de Ley Personas Morales"},
                      {"612", "Personas Físicas con Actividades Empresariales"}}},
                {"usos_cfdi", Json::object()}};
}

// The number drives id, folio and total: venta(3) is V3 with folio V-103 and total 348.
inline Json venta(int n, const char *estado = "completada")
{
    return Json{{"id_venta", "V" + std::to_string(n)},
                {"folio_display", "V-" + std::to_string(100 + n)},
                {"nombre_cliente", "Taller Ruiz"},
                {"total", 116.0 * n},
                {"estado", estado},
                {"fecha_venta", "2024-04-02T16:30:00Z"},
                {"detalles", Json::array()}};
}

inline Json ventas(int cuantas)
{
    // Starting from an array makes zero sales [] and not null.
    Json lista = Json::array();
    for (int i = 1; i <= cuantas; ++i)
        lista.push_back(venta(i));
    return lista;
}

// factura(n) points to the sale venta(n) through the same id and folio. Its amounts stay fixed at
// 100 + 16 = 116, so the totals agree only for n = 1.
inline Json factura(int n, const char *estado = "timbrada")
{
    Json f{{"id_factura", "F" + std::to_string(n)},
           {"id_venta", "V" + std::to_string(n)},
           {"folio_venta_display", "V-" + std::to_string(100 + n)},
           {"serie", "A"},
           {"folio", n},
           {"rfc_receptor", "XAXX010101000"},
           {"razon_social_receptor", "Público en general"},
           {"subtotal", 100.0},
           {"total_descuento", 0},
           {"total_iva", 16.0},
           {"total", 116.0},
           {"estado", estado},
           {"es_error_ambiguo", false},
           {"fecha_creacion", "2024-04-02T16:30:00Z"}};
    // Only a stamped invoice carries a fiscal UUID, and all of them share this one. The
    // std::string makes == compare text instead of pointers.
    if (std::string(estado) == "timbrada")
        f["uuid_fiscal"] = "6F1E2A3B-0000-4C5D-8E9F-0123456789AB";
    return f;
}

inline Json facturas(int cuantas)
{
    Json lista = Json::array();
    for (int i = 1; i <= cuantas; ++i)
        lista.push_back(factura(i));
    return lista;
}

// The page on one tab; the server's answers are scripted before it is built.
struct PaginaFacturacion
{
    explicit PaginaFacturacion(int pestana = 0) { abrir(pestana); }
    PaginaFacturacion(std::function<void(ServidorFalso &)> guion, int pestana)
    {
        // The server in e already exists when the constructor body runs, so the script can fill it
        // before abrir creates the page.
        guion(e.servidor);
        abrir(pestana);
    }
    // The page goes first, while the environment and its server still exist.
    ~PaginaFacturacion() { pagina.reset(); }

    void abrir(int pestana)
    {
        pagina = std::make_unique<FacturacionPage>(QStringLiteral("12"));
        pagina->resize(1000, 900);
        pagina->show();
        // A failure returns only from abrir: the constructor still finishes and the test goes on,
        // with the requested tab not selected.
        QVERIFY(QTest::qWaitForWindowExposed(pagina.get()));
        if (pestana != 0)
            pagina->pestanas()->mostrarPestana(pestana);
    }

    ConfiguracionFiscalTab *config() const { return pagina->configuracion(); }
    GenerarFacturaTab *generar() const { return pagina->generar(); }
    HistorialFacturasTab *historial() const { return pagina->historial(); }

    static QString textoBarra(QWidget *donde)
    {
        // With no bar on show the text is empty and colorBarra gives an invalid QColor, so tests
        // can check for no message without handling null.
        BarraMensaje *barra = barraActual(donde);
        return barra ? barra->texto() : QString();
    }
    static QColor colorBarra(QWidget *donde)
    {
        BarraMensaje *barra = barraActual(donde);
        return barra ? barra->fondo() : QColor();
    }

    EntornoPagina e;
    std::unique_ptr<FacturacionPage> pagina;
};

} // namespace tvx::test
