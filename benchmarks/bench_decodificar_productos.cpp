// Decoding a catalog of 20,000 products next to the bare JSON parse of the same bytes, and the
// whole handling of the answer as the counter's load does it on its worker (parse, decode, the
// search texts and the cache write). Goal: decoding adds at most twice the parse time. Beside
// them, the direct reading the catalog's runs take (no tree), against the tree's parse and decode.
#include "core/models/lectura_directa_productos.h"
#include "core/models/producto.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tvx;

namespace {

// Builds the catalog's answer from the index alone, so the bytes are the same on each run. Nulls,
// empty arrays and numbers sent as text are spread by remainders of i, so that the decoder meets
// each form many times.
QByteArray catalogoSintetico(int cantidad)
{
    Json lista = Json::array();
    for (int i = 0; i < cantidad; ++i) {
        Json p = Json::object();
        p["id_producto"] = "prod-" + std::to_string(i);
        p["id_empresa"] = "empresa-1";
        p["nombre"] = "Balata delantera cerámica " + std::to_string(i);
        p["sku"] = "SKU" + std::to_string(i);
        // The LL suffix keeps the sum in 64 bits, as the value is far beyond 32. Product 12 gets
        // "7500000000012", always 13 digits at this size.
        p["codigo_barras"] = std::to_string(7500000000000LL + i);
        p["numero_parte_oem"] = i % 3 ? Json("OEM-" + std::to_string(i)) : Json(nullptr);
        p["marca"] = "Brembo";
        p["categoria"] = "Frenos";
        p["ubicacion_pasillo"] = "A";
        p["ubicacion_anaquel"] = i % 20;
        p["ubicacion_nivel"] = nullptr;
        // Servers send prices both ways; keep both in the mix.
        p["precio_compra"] = i % 2 ? Json(std::to_string(100 + i % 500) + ".50") : Json(99.9);
        p["precio_venta"] = 150.25 + i % 700;
        // Odd products send stock as text and even ones as a number: product 7 gives "7", product
        // 8 gives 8.
        p["stock_actual"] = i % 2 ? Json(std::to_string(i % 90)) : Json(i % 90);
        p["stock_minimo"] = 5;
        p["es_kit"] = i % 50 == 0;
        // Products whose index divides by 4 get an empty array, the other three in four get one
        // vehicle.
        p["compatibilidades"] = i % 4 ? Json::array({Json{{"anio_desde", 2015},
                                                          {"anio_hasta", 2018},
                                                          {"marca", "Nissan"},
                                                          {"modelo", "Versa"},
                                                          {"motor", "1.6L"}}})
                                      : Json::array();
        p["equivalencias"] =
            Json::array({Json{{"tipo", "OEM"}, {"numero_parte", "4471"}, {"marca", nullptr}}});
        p["componentes_kit"] = Json::array();
        p["observaciones"] = nullptr;
        p["clave_prod_serv"] = "25172504";
        p["clave_unidad"] = "H87";
        p["iva_exento"] = false;
        lista.push_back(std::move(p));
    }
    return serializarJson(lista);
}

// Times f once per round and returns the middle time in milliseconds, which one slow round barely
// moves. It needs at least one round, since the vector is indexed unchecked. Nine rounds give
// index 4, the true middle; an even count would give the upper of the two middle values.
template <typename F> double medianaMs(int rondas, F &&f)
{
    std::vector<double> tiempos;
    for (int i = 0; i < rondas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        f();
        // Nanoseconds divided by 1e6 keep the fraction that elapsed() would drop.
        tiempos.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    return tiempos[tiempos.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kProductos = 20000;
    constexpr int kRondas = 9;
    const QByteArray bytes = catalogoSintetico(kProductos);
    // Parsed once outside any clock, so the decoding measure starts from a finished tree and can
    // be added to the parse time later.
    const Json parseado = parsearJson(bytes);

    std::size_t control = 0; // keeps the work from being optimised away
    const double parse =
        medianaMs(kRondas, [&] { control += Json::parse(bytes.begin(), bytes.end()).size(); });
    const double decodificar =
        medianaMs(kRondas, [&] { control += std::size_t(parsearProductos(parseado).size()); });

    // A reading that yields no value counts as an empty list and adds 0 to control.
    const double directa = medianaMs(kRondas, [&] {
        control += std::size_t(leerProductosDirecto(bytes).value_or(QList<Producto>()).size());
    });

    // The folder is set before the cache service is initialised, so the box lands in the temporary
    // directory. That directory is removed when main ends, after cerrar() has run.
    QTemporaryDir carpeta;
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta.path());
    CatalogoCacheService::inicializar();
    const DecodificadorLista<Producto> decodificador = decodificadorDe<Producto>();
    // The name is always included; the other five fields only when they hold a value, so a product
    // without an OEM number gives five texts instead of six.
    const CamposBusqueda<Producto> campos = [](const Producto &p) {
        QStringList c{p.nombre};
        // Pointers avoid copying the optionals: *campo tests for a value and **campo reads the
        // string.
        for (const auto *campo : {&p.sku, &p.codigoBarras, &p.numeroParteOem, &p.marca,
                                  &p.categoria})
            if (*campo)
                c.append(**campo);
        return c;
    };
    // Reading the body and writing the cache are timed together. Each round writes under the same
    // two keys.
    const double completo = medianaMs(kRondas, [&] {
        const auto carga = detalle::leerCuerpo<Producto>(bytes, decodificador, campos);
        CatalogoCacheService::guardarAparte(QStringLiteral("productos"), QStringLiteral("1"),
                                            bytes);
        control += std::size_t(carga.textosBusqueda.size());
    });
    // Taken after the last round's write; printed below as a multiple of the answer's size.
    const qint64 archivo =
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja())).size();
    CatalogoCacheService::cerrar();

    std::printf("productos: %d, bytes: %lld\n", kProductos, static_cast<long long>(bytes.size()));
    std::printf("parse ordered_json:     %8.2f ms\n", parse);
    std::printf("decodificar productos:  %8.2f ms\n", decodificar);
    // The goal is only printed beside the ratio; it does not change the exit code.
    std::printf("decodificar / parse:    %8.2f (meta <= 2.00)\n", decodificar / parse);
    // Tree parse plus decoding, divided by direct reading: 100 ms and 60 ms against 40 ms would
    // print 4.0.
    std::printf("lectura directa:        %8.2f ms (árbol y decodificar / directa: %.1f veces)\n",
                directa, (parse + decodificar) / directa);
    std::printf("respuesta completa:     %8.2f ms (parse, decodificar, textos de búsqueda, "
                "caché)\n",
                completo);
    std::printf("archivo de caché:       %8.2f veces la respuesta\n",
                double(archivo) / double(bytes.size()));
    // Returning a result that depends on control makes the counted work observable. It is 1 only
    // if the total stayed at 0.
    return control == 0 ? 1 : 0;
}
