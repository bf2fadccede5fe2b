/*
 * Fills the "productos" table for one company with a made-up auto parts catalogue. Fixed tables of
 * part types, vehicles and brands are combined by the product's index, while prices, stock and
 * extras come from a random generator with a fixed seed, so the same count gives the same
 * catalogue on each run. Each product goes in as a few searchable columns plus a JSON document
 * with the full record. Everything is inserted in one transaction, and a failed insert ends it
 * with an exception.
 */
#include "semilla_productos.h"

#include "contexto_demo.h"

#include <QRandomGenerator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace {

// The template for one kind of part; the catalogue repeats it across vehicles and brands. A prefix
// need not be unique ("BAT" serves two types), because the SKU also carries the product's number.
struct TipoPieza
{
    const char *categoria;
    const char *nombre;
    const char *prefijo;
    // The sale price is drawn between these two and then rounded to whole pesos.
    double precioMinimo;
    double precioMaximo;
    bool porVehiculo; // named and fitted per vehicle
    // A kit lists earlier plain parts as its components and is not itself offered as a component.
    bool esKit;
};

// Order matters: a kit takes the three plain parts just before it. "Kit de distribución" gets the
// shock mount, water pump and timing belt above it, so moving rows changes what kits contain as
// well as the numbering.
const TipoPieza tipos[] = {
    {"Frenos", "Balata delantera cerámica", "BAL", 380, 950, true, false},
    {"Frenos", "Balata trasera semimetálica", "BAT", 320, 780, true, false},
    {"Frenos", "Disco de freno ventilado", "DIS", 650, 1800, true, false},
    {"Frenos", "Tambor de freno trasero", "TAM", 540, 1300, true, false},
    {"Frenos", "Cilindro maestro de freno", "CIL", 900, 2400, true, false},
    {"Frenos", "Líquido de frenos DOT 4 350 ml", "LIQ", 85, 160, false, false},
    {"Suspensión", "Amortiguador delantero", "AMD", 780, 2100, true, false},
    {"Suspensión", "Amortiguador trasero", "AMT", 690, 1900, true, false},
    {"Suspensión", "Rótula inferior", "ROT", 260, 690, true, false},
    {"Suspensión", "Terminal de dirección", "TER", 210, 560, true, false},
    {"Suspensión", "Buje de horquilla", "BUJ", 90, 260, true, false},
    {"Suspensión", "Base de amortiguador", "BAS", 310, 820, true, false},
    {"Motor", "Bomba de agua", "BOM", 720, 1850, true, false},
    {"Motor", "Banda de distribución", "BDI", 390, 990, true, false},
    {"Motor", "Kit de distribución", "KDI", 1650, 4200, true, true},
    {"Motor", "Junta de cabeza", "JUN", 420, 1150, true, false},
    {"Motor", "Bujía de iridio", "BUI", 140, 320, true, false},
    {"Motor", "Juego de cables de bujía", "CAB", 360, 890, true, false},
    {"Motor", "Sensor de oxígeno", "SOX", 780, 2200, true, false},
    {"Motor", "Bobina de encendido", "BOB", 690, 1700, true, false},
    {"Motor", "Soporte de motor", "SOP", 380, 1100, true, false},
    {"Filtros", "Filtro de aceite", "FAC", 75, 190, true, false},
    {"Filtros", "Filtro de aire", "FAI", 120, 340, true, false},
    {"Filtros", "Filtro de gasolina", "FGA", 95, 260, true, false},
    {"Filtros", "Filtro de cabina", "FCA", 140, 330, true, false},
    {"Enfriamiento", "Radiador", "RAD", 1900, 4800, true, false},
    {"Enfriamiento", "Termostato", "TMO", 180, 480, true, false},
    {"Enfriamiento", "Manguera superior de radiador", "MAN", 160, 420, true, false},
    {"Enfriamiento", "Tapón de radiador", "TAP", 70, 180, false, false},
    {"Enfriamiento", "Anticongelante 50/50 3.78 L", "ANT", 160, 290, false, false},
    {"Eléctrico", "Alternador reconstruido", "ALT", 2300, 5200, true, false},
    {"Eléctrico", "Marcha reconstruida", "MAR", 1900, 4600, true, false},
    {"Eléctrico", "Batería 12 V 600 CCA", "BAT", 2100, 3400, false, false},
    {"Eléctrico", "Fusible mini 15 A (10 piezas)", "FUS", 35, 70, false, false},
    {"Iluminación", "Foco halógeno H4 12 V", "FOC", 65, 190, false, false},
    {"Iluminación", "Faro delantero izquierdo", "FAR", 1200, 3600, true, false},
    {"Iluminación", "Calavera trasera derecha", "CAL", 850, 2400, true, false},
    {"Transmisión", "Kit de clutch", "KCL", 2400, 6200, true, true},
    {"Transmisión", "Collarín hidráulico", "COL", 690, 1800, true, false},
    {"Transmisión", "Flecha homocinética", "FLE", 1500, 3900, true, false},
    {"Escape", "Silenciador universal 2 pulgadas", "SIL", 480, 1200, false, false},
    {"Lubricantes", "Aceite de motor 5W-30 sintético 946 ml", "ACE", 170, 290, false, false},
    {"Lubricantes", "Aceite de transmisión ATF 946 ml", "ATF", 150, 260, false, false},
};

// The years form the range shown in the part's name and in its compatibility entry; the engine
// appears only in the latter.
struct Vehiculo
{
    const char *marca;
    const char *modelo;
    int desde;
    int hasta;
    const char *motor;
};

const Vehiculo vehiculos[] = {
    {"Nissan", "Tsuru", 1992, 2017, "1.6L"},
    {"Nissan", "Versa", 2012, 2019, "1.6L"},
    {"Nissan", "NP300", 2008, 2020, "2.4L"},
    {"Chevrolet", "Aveo", 2008, 2017, "1.6L"},
    {"Chevrolet", "Spark", 2010, 2019, "1.2L"},
    {"Chevrolet", "Silverado", 2007, 2018, "5.3L V8"},
    {"Volkswagen", "Jetta A4", 1999, 2015, "2.0L"},
    {"Volkswagen", "Pointer", 1998, 2009, "1.8L"},
    {"Volkswagen", "Vento", 2014, 2022, "1.6L"},
    {"Ford", "Fiesta", 2011, 2019, "1.6L"},
    {"Ford", "F-150", 2009, 2014, "5.4L V8"},
    {"Toyota", "Corolla", 2009, 2019, "1.8L"},
    {"Honda", "Civic", 2006, 2015, "1.8L"},
    {"Dodge", "Attitude", 2015, 2022, "1.2L"},
    {"Renault", "Logan", 2015, 2021, "1.6L"},
};

const char *const marcas[] = {"Frenomax",  "Tecnoparts", "Rodamex",     "Vulkan", "Autolínea",
                              "Duramotor", "ProFiltro",  "Electrovolt", "Sierra", "Azteca"};

const char *const anaqueles[] = {"A", "B", "C", "D", "E", "F"};

// Pads the number to 8 digits after "7501" and adds the check digit, with weights 1 and 3
// alternating from the left. For 1 the digits are 750100000001 and the sum is 7 + 15 + 3 + 3 = 28,
// so the check digit is 2. The outer % 10 turns a 10 into 0 when the sum ends in 0. The number
// must fit in 8 digits, as padding does not cut a longer one.
QString ean13(qint64 numero)
{
    QString digitos = u"7501"_s + QString::number(numero).rightJustified(8, u'0');
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += digitos.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return digitos + QString::number((10 - suma % 10) % 10);
}

// Whole pesos, as stores price parts.
double redondear(double monto)
{
    return std::round(monto);
}

} // namespace

void sembrarProductos(ContextoDemo &ctx, const QString &idEmpresa, int cantidad)
{
    // The fixed seed makes runs repeatable, but the draws form a single sequence: adding, removing
    // or reordering one changes the values that come after it.
    QRandomGenerator azar(20261214);
    constexpr int cantidadTipos = int(std::size(tipos));
    constexpr int cantidadVehiculos = int(std::size(vehiculos));
    constexpr int cantidadMarcas = int(std::size(marcas));

    ctx.enTransaccion([&] {
        // Prepared once and executed for each product; after each exec() the positional binding
        // starts again from the first placeholder.
        QSqlQuery insercion(ctx.db());
        insercion.prepare(u"INSERT INTO productos (id_producto, id_empresa, nombre, sku, "
                          "codigo_barras, stock_actual, stock_minimo, datos) "
                          "VALUES (?,?,?,?,?,?,?,?)"_s);
        QList<QString> ultimosIds; // the recent plain parts, for the kits' components
        for (int i = 0; i < cantidad; ++i) {
            // The index works like a counter: the type moves fastest, then the vehicle, then the
            // series. With 43 types and 15 vehicles, product 0 is brake pads for the Tsuru, 43 the
            // same pads for the Versa, and 645 starts the second series.
            const TipoPieza &tipo = tipos[i % cantidadTipos];
            const Vehiculo &vehiculo = vehiculos[(i / cantidadTipos) % cantidadVehiculos];
            const char *marca =
                marcas[(i / (cantidadTipos * cantidadVehiculos) + i) % cantidadMarcas];
            // From the second series on, the name gains "línea 2" and so forth, which sets it
            // apart from the same part and vehicle in an earlier series.
            const int serie = i / (cantidadTipos * cantidadVehiculos);

            // The number is i + 1 padded to six digits, so the first is "prod-000001". The SKU
            // uses the same number and stays unique even where names repeat: indexes 5 and 435
            // give the same brake fluid and brand.
            const QString id = u"prod-%1"_s.arg(i + 1, 6, 10, QLatin1Char('0'));
            QString nombre = QString::fromUtf8(tipo.nombre);
            if (tipo.porVehiculo)
                nombre +=
                    u" %1 %2 %3-%4"_s
                        .arg(QString::fromUtf8(vehiculo.marca), QString::fromUtf8(vehiculo.modelo))
                        .arg(vehiculo.desde)
                        .arg(vehiculo.hasta);
            nombre += u' ' + QString::fromUtf8(marca);
            if (serie > 0)
                nombre += u" línea "_s + QString::number(serie + 1);
            const QString sku = u"%1-%2"_s.arg(QString::fromLatin1(tipo.prefijo))
                                    .arg(i + 1, 6, 10, QLatin1Char('0'));
            // bounded(1.0) is below 1, so the price runs from the minimum towards the maximum:
            // with 380 to 950, a draw of 0.5 gives 665.
            const double venta = redondear(
                tipo.precioMinimo + azar.bounded(1.0) * (tipo.precioMaximo - tipo.precioMinimo));
            // Cost is 55% to 70% of the price, to the cent, so there is a margin on each part: 665
            // at 0.60 costs 399.00.
            const double compra = std::round(venta * (0.55 + azar.bounded(0.15)) * 100) / 100;
            // Minimums run from 2 to 9. About one product in ten then gets a stock of 0 to 5 and
            // the rest 4 to 63, so both low and normal levels turn up.
            const int minimo = 2 + azar.bounded(8);
            // A few below the counter's red badge (5 or less), some below their minimum.
            const int stock = azar.bounded(10) == 0 ? azar.bounded(6) : 4 + azar.bounded(60);

            // Stays an empty list for parts that are not fitted per vehicle.
            Json compatibilidades = Json::array();
            if (tipo.porVehiculo) {
                compatibilidades.push_back(Json{{"anio_desde", vehiculo.desde},
                                                {"anio_hasta", vehiculo.hasta},
                                                {"marca", vehiculo.marca},
                                                {"modelo", vehiculo.modelo},
                                                {"motor", vehiculo.motor}});
                // About one part in four also fits a second vehicle. Comparing addresses detects a
                // draw of the same table row, which is skipped so the vehicle is not listed twice.
                if (azar.bounded(4) == 0) {
                    const Vehiculo &otro = vehiculos[azar.bounded(cantidadVehiculos)];
                    if (&otro != &vehiculo)
                        compatibilidades.push_back(Json{{"anio_desde", otro.desde},
                                                        {"anio_hasta", otro.hasta},
                                                        {"marca", otro.marca},
                                                        {"modelo", otro.modelo},
                                                        {"motor", nullptr}});
                }
            }
            Json equivalencias = Json::array();
            if (azar.bounded(3) == 0)
                equivalencias.push_back(
                    Json{{"tipo", "equivalente"},
                         {"numero_parte", aStd(u"%1-%2"_s.arg(QString::fromLatin1(tipo.prefijo))
                                                   .arg(azar.bounded(10000, 99999)))},
                         {"marca", marcas[azar.bounded(cantidadMarcas)]}});
            // The draw happens only for parts fitted per vehicle, because && stops before it
            // otherwise.
            if (tipo.porVehiculo && azar.bounded(4) == 0)
                equivalencias.push_back(
                    Json{{"tipo", "oem"},
                         {"numero_parte", aStd(u"OEM-%1"_s.arg(azar.bounded(100000, 999999)))},
                         {"marca", vehiculo.marca}});
            Json componentes = Json::array();
            // For index 14, the first kit, these are prod-000012 to prod-000014. The max() keeps
            // the start from going negative when fewer than three parts are at hand.
            if (tipo.esKit)
                for (qsizetype k = std::max<qsizetype>(0, ultimosIds.size() - 3);
                     k < ultimosIds.size(); ++k)
                    componentes.push_back(
                        Json{{"id_producto", aStd(ultimosIds.at(k))}, {"cantidad", 1}});
            else
                ultimosIds.append(id);
            // Only the last three are read, so the list can stay short.
            if (ultimosIds.size() > 8)
                ultimosIds.removeFirst();

            const QString codigo = ean13(i + 1);
            // The current stock is left out on purpose of use: sales lower the "stock_actual"
            // column, and a copy here would go stale. Places follow from the index: an aisle takes
            // 40 products in a row, the shelf changes every 8 and the level with each one, so
            // index 100 is aisle 3, shelf A, level 1. The OEM number stays within six digits:
            // index 10 gives 100000 + 370 = 100370.
            Json datos{
                {"id_producto", aStd(id)},
                {"nombre", aStd(nombre)},
                {"sku", aStd(sku)},
                {"codigo_barras", aStd(codigo)},
                {"numero_parte_oem",
                 tipo.porVehiculo ? Json(aStd(u"%1%2"_s.arg(QString::fromLatin1(tipo.prefijo))
                                                  .arg(100000 + i * 37 % 900000)))
                                  : Json()},
                {"marca", marca},
                {"categoria", tipo.categoria},
                {"ubicacion_pasillo", aStd(QString::number(1 + (i / 40) % 12))},
                {"ubicacion_anaquel", anaqueles[(i / 8) % std::size(anaqueles)]},
                {"ubicacion_nivel", aStd(QString::number(1 + i % 4))},
                {"precio_compra", compra},
                {"precio_venta", venta},
                {"stock_minimo", minimo},
                {"es_kit", tipo.esKit},
                {"compatibilidades", compatibilidades},
                {"equivalencias", equivalencias},
                {"componentes_kit", componentes},
                {"observaciones", tipo.esKit ? Json("Incluye las piezas listadas") : Json()},
                {"clave_prod_serv", "25172504"},
                {"clave_unidad", "H87"},
                {"iva_exento", false},
            };
            // Same order as the column list in the prepared INSERT, since the values are bound by
            // position.
            for (const QVariant &valor :
                 {QVariant(id), QVariant(idEmpresa), QVariant(nombre), QVariant(sku),
                  QVariant(codigo), QVariant(stock), QVariant(minimo),
                  QVariant(QString::fromUtf8(serializarJson(datos)))})
                insercion.addBindValue(valor);
            if (!insercion.exec())
                throw std::runtime_error("no se pudo sembrar un producto");
        }
    });
}

} // namespace tvx::demo
