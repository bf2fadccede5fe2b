// The newcomer's path through the demo store, over HTTP against its own process: a cash sale and
// a partial cash return leave every figure net, the invoice, the movement log and both ledgers
// agree with them, the books balance through a day of sales, returns, cancellations, credit, a
// whole-sale discount and a return of yesterday's sale, a return keeps the receivable's amount,
// an invoice goes to its customer, an invoiced sale is not cancelled, and a customer list comes
// in from an XLSX workbook.
#include "demo_en_proceso.h"
#include "peticiones_demo.h"

#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace recorrido {

// `usuariosYPin` looks for this id in the paired PC's list and tries to sign in with it;
// `librosCuadran` sends it as the user who takes a payment on an account.
const QString kIdAdministradora = u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s;

// A missing key, a null, a number or an answer that is not an object gives an empty text. A failed
// request then shows up as a failed comparison and not as an exception.
QString textoDe(const Json &json, const char *clave)
{
    return json.is_object() && json.contains(clave) && json.at(clave).is_string()
               ? deStd(json.at(clave).get<std::string>())
               : QString();
}

// Amounts compared to the cent, as a person reads them.
qint64 centavos(double monto)
{
    // Rounds instead of cutting off: 0.29 * 100.0 is slightly under 29 in binary and would be cut
    // to 28. Halves go away from zero, so a refund rounds like the sale it undoes.
    return std::llround(monto * 100.0);
}

// A figure that is missing or not a number gives -1 and not 0, so it cannot pass for a real zero
// when it is compared with one.
qint64 centavosDe(const Json &json, const char *clave)
{
    return json.is_object() && json.contains(clave) && json.at(clave).is_number()
               ? centavos(json.at(clave).get<double>())
               : -1;
}

// What the newcomer looks at after each step, for today.
struct Cifras
{
    qint64 efectivoCorte = 0;
    qint64 ingresosCorte = 0;
    qint64 ingresosUtilidad = 0;
    qint64 utilidad = 0;
    qint64 ingresosHoy = 0;
    qint64 utilidadHoy = 0;
    // This figure and the two below stay at 0 when the report has no row for them, as on a day
    // without cash sales.
    qint64 efectivoHoy = 0;
    qint64 reembolsosHoy = 0;  // in cash
    qint64 vendidasSemana = 0; // of the product followed
};

// The books of today as an accountant reads them, in cents: the cut's drawer, income and rows by
// method (what went back in rows of its own, negative), the profit report, the dashboard and the
// open receivables.
struct Libros
{
    // The order of the fields matters: `campos()` counts them from this one, and both the names in
    // `texto()` and the expected lists in `librosCuadran_data` follow the same order. A new field
    // has to go into all of these at the same position, and into `kCampos`.
    qint64 caja = 0;
    qint64 ingresos = 0;
    qint64 utilidad = 0;
    qint64 efectivo = 0;
    qint64 tarjeta = 0;
    qint64 credito = 0;
    qint64 reembolsosEfectivo = 0;
    qint64 reembolsosTarjeta = 0;
    qint64 notasCredito = 0;
    qint64 abonos = 0;
    qint64 cartera = 0;

    static constexpr int kCampos = 11;
    qint64 *campos() { return &caja; }
    const qint64 *campos() const { return &caja; }

    // Works field by field. The books are compared as a change: today's figures less those taken
    // when the story began, so sales made by earlier tests of the same day drop out. The sum below
    // serves to add the return of yesterday's sale to the expected change.
    Libros operator-(const Libros &o) const
    {
        Libros r;
        for (int i = 0; i < kCampos; ++i)
            r.campos()[i] = campos()[i] - o.campos()[i];
        return r;
    }
    Libros operator+(const Libros &o) const
    {
        Libros r;
        for (int i = 0; i < kCampos; ++i)
            r.campos()[i] = campos()[i] + o.campos()[i];
        return r;
    }
    bool operator==(const Libros &) const = default;
    // For the failure message: each field's name with its amount in cents, so 300.00 in the drawer
    // reads "caja 30000".
    QString texto() const
    {
        static const char *const nombres[kCampos] = {
            "caja",    "ingresos",       "utilidad",         "efectivo",         "tarjeta",
            "crédito", "reembolsos ef.", "reembolsos tarj.", "notas de crédito", "abonos",
            "cartera"};
        QStringList partes;
        for (int i = 0; i < kCampos; ++i)
            partes << QString::fromUtf8(nombres[i]) + u' ' + QString::number(campos()[i]);
        return partes.join(u", "_s);
    }
};

// Sets the field and does not add to it, so it expects one row per method in a report. A name it
// does not know leaves `l` as it was; `libros` still counts that row's amount in its sum. The
// accents and capitals must match the report's own text.
void anotarFila(Libros &l, const QString &metodo, qint64 monto)
{
    if (metodo == u"efectivo"_s)
        l.efectivo = monto;
    else if (metodo == u"tarjeta"_s)
        l.tarjeta = monto;
    else if (metodo == u"Crédito"_s)
        l.credito = monto;
    else if (metodo == u"Reembolsos en efectivo"_s)
        l.reembolsosEfectivo = monto;
    else if (metodo == u"Reembolsos con tarjeta"_s)
        l.reembolsosTarjeta = monto;
    else if (metodo == u"Notas de crédito"_s)
        l.notasCredito = monto;
}

// The first sheet of a workbook written by libxlsxwriter: shared strings by default, inline
// strings when written row by row in constant memory.
QByteArray libroDeClientes(const QString &ruta, bool enLinea, const QStringList &nombres,
                           const QStringList &correos)
{
    // The braces set the options not named here to zero.
    lxw_workbook_options opciones{};
    opciones.constant_memory = enLinea ? LXW_TRUE : LXW_FALSE;
    const QByteArray archivo = ruta.toUtf8();
    lxw_workbook *libro = workbook_new_opt(archivo.constData(), &opciones);
    lxw_worksheet *hoja = workbook_add_worksheet(libro, "Clientes");
    const char *encabezados[] = {"Nombre", "Teléfono", "Correo"};
    // Cells are written row by row from the top. In constant memory the library writes a row out
    // once a later one begins, and cells added to it after that would be lost.
    for (lxw_col_t c = 0; c < 3; ++c)
        worksheet_write_string(hoja, 0, c, encabezados[c], nullptr);
    // The second customer has no phone: its cell is left out, not written empty.
    worksheet_write_string(hoja, 1, 0, nombres[0].toUtf8().constData(), nullptr);
    // The phone is stored as a number on purpose: the import has to turn it into the text
    // "5512345678", without decimals or an exponent.
    worksheet_write_number(hoja, 1, 1, 5512345678.0, nullptr);
    worksheet_write_string(hoja, 1, 2, correos[0].toUtf8().constData(), nullptr);
    worksheet_write_string(hoja, 2, 0, nombres[1].toUtf8().constData(), nullptr);
    worksheet_write_string(hoja, 2, 2, correos[1].toUtf8().constData(), nullptr);
    // Closing is what writes the file and frees the workbook, so it comes before the reading. On
    // an error the function returns no bytes, and the caller's check for "PK" fails.
    if (workbook_close(libro) != LXW_NO_ERROR)
        return {};
    QFile leido(ruta);
    return leido.open(QIODevice::ReadOnly) ? leido.readAll() : QByteArray();
}

} // namespace recorrido

class TstDemoRecorrido : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _carpeta;
    std::unique_ptr<DemoEnProceso> _demo;
    QString _token;
    QString _empresa;

    // Both helpers send `_token`, which is empty until `initTestCase` has signed in.
    Contestacion leer(const QString &ruta) { return pedir(*_demo, "GET", ruta, {}, _token); }
    Contestacion enviar(const QByteArray &metodo, const QString &ruta, const Json &cuerpo)
    {
        return pedir(*_demo, metodo, ruta, serializarJson(cuerpo), _token);
    }

    // The date at the store, not in UTC nor on the machine that runs the test: at 02:00 UTC on 2
    // March it is still 20:00 on 1 March in Mexico City. The reports are asked for by this date,
    // so a wrong day would leave out the sales just made.
    static QString hoy()
    {
        return QDateTime::currentDateTimeUtc()
            .toTimeZone(QTimeZone("America/Mexico_City"))
            .date()
            .toString(Qt::ISODate);
    }

    // Takes one picture of four reports: the cash cut, the profit, the dashboard and the best
    // sellers. The test takes it before and after its steps and compares the differences, because
    // the demo store already has figures of its own.
    recorrido::Cifras cifras(const QString &idProducto)
    {
        using recorrido::centavosDe;
        recorrido::Cifras c;
        const Json corte = leer(u"/reportes/corte-caja/"_s + _empresa + u"?fecha="_s + hoy()).json;
        c.efectivoCorte = centavosDe(corte, "efectivo_esperado");
        c.ingresosCorte = centavosDe(corte, "ingresos_total");
        const QString rango = u"?fecha_inicio="_s + hoy() + u"&fecha_fin="_s + hoy();
        const Json utilidad = leer(u"/reportes/utilidad/"_s + _empresa + rango).json;
        c.ingresosUtilidad = centavosDe(utilidad, "ingresos_totales");
        c.utilidad = centavosDe(utilidad, "utilidad_bruta");
        const Json tablero = leer(u"/reportes/dashboard/"_s + _empresa).json;
        c.ingresosHoy = centavosDe(tablero, "ingresos_hoy");
        c.utilidadHoy = centavosDe(tablero, "utilidad_hoy");
        for (const Json &m : tablero.value("desglose_metodo_pago_hoy", Json::array()))
            if (recorrido::textoDe(m, "metodo_pago") == u"efectivo"_s)
                c.efectivoHoy = centavosDe(m, "monto");
            else if (recorrido::textoDe(m, "metodo_pago") == u"Reembolsos en efectivo"_s)
                c.reembolsosHoy = centavosDe(m, "monto");
        // Six days back plus today make seven: for the 10th, from the 4th to the 10th. The limit
        // of 100 keeps a product that sells little from being left off the list.
        const QString semana =
            u"?fecha_inicio="_s +
            QDate::fromString(hoy(), Qt::ISODate).addDays(-6).toString(Qt::ISODate) +
            u"&fecha_fin="_s + hoy() + u"&limit=100"_s;
        for (const Json &p : leer(u"/reportes/productos-top/"_s + _empresa + semana).json)
            if (recorrido::textoDe(p, "id_producto") == idProducto)
                c.vendidasSemana = p.value("cantidad_vendida", qint64(0));
        return c;
    }

    // Every figure of today's books, checked against each other on the way: the rows by method
    // of the cut and of the dashboard add up to the income, and all three reports agree on it.
    recorrido::Libros libros()
    {
        using recorrido::centavosDe;
        recorrido::Libros l;
        const Json corte = leer(u"/reportes/corte-caja/"_s + _empresa + u"?fecha="_s + hoy()).json;
        l.caja = centavosDe(corte, "efectivo_esperado");
        l.ingresos = centavosDe(corte, "ingresos_total");
        qint64 suma = 0;
        for (const Json &m : corte.value("desglose_metodo_pago", Json::array())) {
            const QString metodo = recorrido::textoDe(m, "metodo_pago");
            const qint64 monto = centavosDe(m, "monto");
            // Money paid on an account enters the drawer but is not income, since the credit sale
            // was counted as income when it was made. It is therefore kept out of the sum: a sale
            // of 400 on credit and a payment of 150 leave the income at 400 and put 150 in the
            // drawer.
            if (metodo == u"Abonos en efectivo"_s) {
                l.abonos = monto;
                continue;
            }
            suma += monto;
            recorrido::anotarFila(l, metodo, monto);
        }
        // A failed QCOMPARE leaves its function with a plain return, which a function returning a
        // value does not allow; the lambda gives it a void one. The failure is recorded but
        // `libros` carries on, so its caller has to ask QTest::currentTestFailed().
        [&] {
            QCOMPARE(suma, l.ingresos);
            // The cash rows and the payments on accounts explain the drawer to the cent.
            QCOMPARE(l.efectivo + l.reembolsosEfectivo + l.abonos, l.caja);
        }();

        const QString rango = u"?fecha_inicio="_s + hoy() + u"&fecha_fin="_s + hoy();
        const Json utilidad = leer(u"/reportes/utilidad/"_s + _empresa + rango).json;
        l.utilidad = centavosDe(utilidad, "utilidad_bruta");
        // A second result beside the returned books: today's cost, which `librosCuadran` uses to
        // check the profit. It belongs to the latest call of `libros`.
        _costoHoy = centavosDe(utilidad, "costo_total");
        const Json tablero = leer(u"/reportes/dashboard/"_s + _empresa).json;
        qint64 sumaTablero = 0;
        // The dashboard's rows are sorted into books of their own, so they can be compared with
        // the cut's method by method and not just in total. Two errors that cancel out in the sum
        // would show here.
        recorrido::Libros enTablero;
        for (const Json &m : tablero.value("desglose_metodo_pago_hoy", Json::array())) {
            sumaTablero += centavosDe(m, "monto");
            recorrido::anotarFila(enTablero, recorrido::textoDe(m, "metodo_pago"),
                                  centavosDe(m, "monto"));
        }
        [&] {
            QCOMPARE(centavosDe(utilidad, "ingresos_totales"), l.ingresos);
            QCOMPARE(centavosDe(tablero, "ingresos_hoy"), l.ingresos);
            QCOMPARE(centavosDe(tablero, "utilidad_hoy"), l.utilidad);
            QCOMPARE(sumaTablero, l.ingresos);
            QCOMPARE(enTablero.efectivo, l.efectivo);
            QCOMPARE(enTablero.tarjeta, l.tarjeta);
            QCOMPARE(enTablero.credito, l.credito);
            QCOMPARE(enTablero.reembolsosEfectivo, l.reembolsosEfectivo);
            QCOMPARE(enTablero.reembolsosTarjeta, l.reembolsosTarjeta);
            QCOMPARE(enTablero.notasCredito, l.notasCredito);
        }();
        // Unlike the other figures this is no total of the day but the balance now open on all
        // accounts, seeded ones included. Only its change since the story began is compared.
        l.cartera = centavosDe(leer(u"/cxc/resumen/"_s + _empresa).json, "cartera_total");
        return l;
    }

    // The products of the books' story by key, its sales by letter, and what a return of an
    // earlier day's sale changed today (known only once that sale is picked).
    QHash<QString, QString> _productosLibros;
    // The books when the story began, taken once in its first row and subtracted from then on.
    recorrido::Libros _librosAntes;
    recorrido::Libros _ajusteLibros;
    qint64 _costoHoy = 0;
    qint64 _costoAntes = 0;
    // The server's answer to each sale by its letter. Later rows take the sale, line and account
    // ids from it, so the rows of the story depend on the ones before them and cannot run alone.
    QHash<QString, Json> _ventasLibros;

    // Returns an empty id unless the server answers 201, and `librosCuadran` checks for that
    // before going on. The stock of 50 is ample for the story, which sells 12 of "libro" in all.
    QString crearProducto(const char *nombre, const char *sku, double compra, double venta)
    {
        const Contestacion producto = enviar("POST", u"/productos"_s,
                                             Json{{"id_empresa", aStd(_empresa)},
                                                  {"nombre", nombre},
                                                  {"sku", sku},
                                                  {"codigo_barras", nullptr},
                                                  {"numero_parte_oem", nullptr},
                                                  {"marca", nullptr},
                                                  {"categoria", nullptr},
                                                  {"ubicacion_pasillo", nullptr},
                                                  {"ubicacion_anaquel", nullptr},
                                                  {"ubicacion_nivel", nullptr},
                                                  {"precio_compra", compra},
                                                  {"precio_venta", venta},
                                                  {"es_kit", false},
                                                  {"compatibilidades", Json::array()},
                                                  {"equivalencias", Json::array()},
                                                  {"componentes_kit", Json::array()},
                                                  {"observaciones", nullptr},
                                                  {"stock_actual", 50}});
        return producto.estado == 201 ? recorrido::textoDe(producto.json, "id_producto")
                                      : QString();
    }

    // "disco:3,libro:1" as the lines of a sale, or of a return of the sale `venta`.
    Json lineasLibros(const QString &lineas, const Json &venta = Json())
    {
        Json detalles = Json::array();
        for (const QString &parte : lineas.split(u',', Qt::SkipEmptyParts)) {
            const QString producto = _productosLibros.value(parte.section(u':', 0, 0));
            const qint64 cantidad = parte.section(u':', 1, 1).toLongLong();
            // Without a sale the lines name products, as a sale needs. With one they must name
            // that sale's own lines, so the product is looked up among them; a product the sale
            // does not have adds no line.
            if (venta.is_null()) {
                detalles.push_back(Json{{"id_producto", aStd(producto)}, {"cantidad", cantidad}});
                continue;
            }
            for (const Json &l : venta.at("detalles"))
                if (recorrido::textoDe(l, "id_producto") == producto)
                    detalles.push_back(
                        Json{{"id_detalle_venta", l.at("id_detalle")}, {"cantidad", cantidad}});
        }
        return detalles;
    }

    // One unit of an earlier day's sale comes back today in cash; that day's cut stays as it was.
    // Adds what it changed today to `_ajusteLibros`.
    Contestacion devolverVentaDeAyer()
    {
        const QString ayer =
            QDate::fromString(hoy(), Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        const QString rutaCorte = u"/reportes/corte-caja/"_s + _empresa + u"?fecha="_s + ayer;
        // Kept whole, to be compared with the same cut after the return.
        const Json antes = leer(rutaCorte).json;
        Json venta;
        Json linea;
        for (const Json &v : antes.value("ventas", Json::array())) {
            // Cancelled sales, and others in any state but "completada", are passed over.
            if (recorrido::textoDe(v, "estado") != u"completada"_s)
                continue;
            const Json detalle =
                leer(u"/ventas/detalle/"_s + recorrido::textoDe(v, "id_venta")).json;
            // With a discount on the sale a unit would bring back less than its price, and the
            // amounts worked out below would not hold.
            if (detalle.value("descuento_total", 0.0) != 0.0)
                continue;
            // The line needs a unit not yet returned and a known cost, for the profit to be worked
            // out. The test on `linea` keeps the first one found; later sales are still read but
            // no longer change the choice.
            for (const Json &l : detalle.value("detalles", Json::array()))
                if (l.value("cantidad", 0) > l.value("cantidad_devuelta", 0) &&
                    l.value("costo_unitario", Json()).is_number() && linea.is_null()) {
                    venta = detalle;
                    linea = l;
                }
        }
        if (linea.is_null()) {
            qWarning("no hay venta de ayer que devolver");
            return {};
        }
        const Contestacion hecha =
            enviar("POST", u"/devoluciones"_s,
                   Json{{"id_empresa", aStd(_empresa)},
                        {"id_venta", venta.at("id_venta")},
                        {"motivo", "Se llevó otra medida"},
                        {"metodo_reembolso", "efectivo"},
                        {"detalles", Json::array({Json{{"id_detalle_venta", linea.at("id_detalle")},
                                                       {"cantidad", 1}}})}});
        // Without a discount one unit brings back its price; its cost comes off today.
        const qint64 precio = recorrido::centavosDe(linea, "precio_unitario");
        const qint64 costo = recorrido::centavosDe(linea, "costo_unitario");
        // The lambda lets the checks stop early in a function that returns a value. The cut of
        // yesterday must be equal in every field, not just in its totals: the return belongs to
        // the day on which it is made.
        [&] {
            QCOMPARE(hecha.estado, 201);
            QCOMPARE(recorrido::centavosDe(hecha.json, "monto_total"), precio);
            const Json despues = leer(rutaCorte).json;
            QVERIFY2(despues == antes, despues.dump().c_str());
        }();
        // What the return changes today. For a piece sold at 100.00 that cost 45.00: drawer,
        // income and cash refunds go down by 100.00 and the profit by 55.00. The fields not set
        // stay at 0.
        recorrido::Libros ajuste;
        ajuste.caja = -precio;
        ajuste.ingresos = -precio;
        ajuste.utilidad = -(precio - costo);
        ajuste.reembolsosEfectivo = -precio;
        _ajusteLibros = _ajusteLibros + ajuste;
        return hecha;
    }

    // The price comes from the product's JSON in the `datos` column, in pesos; callers that need
    // cents round it themselves.
    double precioDe(const QString &producto)
    {
        return _demo
            ->leerBase(u"SELECT json_extract(datos, '$.precio_venta') FROM productos "
                       "WHERE id_producto = ?"_s,
                       producto)
            .toDouble();
    }

    // Today's movement log of a product, one "type quantity reference" line each.
    QStringList movimientosDe(const QString &producto)
    {
        QStringList vistos;
        // A sale of three units reads "salida -3 Venta" and its folio: goods going out carry a
        // minus sign, goods coming in carry none.
        for (const Json &m :
             leer(u"/inventario/"_s + _empresa + u"/movimientos?dias=1&id_producto="_s + producto)
                 .json)
            vistos << u"%1 %2 %3"_s.arg(recorrido::textoDe(m, "tipo"))
                          .arg(m.value("cantidad", qint64(0)))
                          .arg(recorrido::textoDe(m, "referencia"));
        return vistos;
    }

private slots:
    // One server and one session serve the whole class, so what a test sells or opens is still
    // there for the next. Tests therefore compare figures before and after, or look for their own
    // ids. The status is checked before the body is read, since `at` throws if "usuario" is
    // missing.
    void initTestCase()
    {
        QVERIFY(_carpeta.isValid());
        _demo =
            std::make_unique<DemoEnProceso>(QStringLiteral(TOVARAL_SERVIDOR_DEMO), _carpeta.path(),
                                            QStringList{u"--productos"_s, u"60"_s});
        QVERIFY(_demo->iniciar());
        const Contestacion sesion =
            pedir(*_demo, "POST", u"/auth/login"_s,
                  R"({"email": "admin@refaccionaria-demo.mx", "password": "demo1234"})");
        QCOMPARE(sesion.estado, 200);
        _token = recorrido::textoDe(sesion.json, "access_token");
        _empresa = recorrido::textoDe(sesion.json.at("usuario"), "id_empresa");
        QVERIFY(!_token.isEmpty() && !_empresa.isEmpty());
    }

    // Three units sold for cash, one brought back for cash: the drawer, the day's income and
    // profit, the dashboard and the best sellers count two; the invoice stamps two; the log
    // shows both with their folios.
    void ventaYDevolucionEnEfectivoQuedanNetas()
    {
        // More than five in stock, so that selling three cannot run it out.
        const QString producto =
            _demo
                ->leerBase(u"SELECT id_producto FROM productos WHERE stock_actual > 5 "
                           "ORDER BY id_producto DESC"_s)
                .toString();
        QVERIFY(!producto.isEmpty());
        const double precio = precioDe(producto);
        const qint64 stock =
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong();
        const recorrido::Cifras antes = cifras(producto);

        // Three units in pesos, rounded to the cent in one step: 19.99 × 300 = 5997, over 100
        // gives 59.97. The cash received is the next full hundred, here 100.00, so the sale also
        // has change to give, which must not count as money in the drawer.
        const double total = std::round(precio * 300.0) / 100.0;
        const Contestacion venta =
            enviar("POST", u"/ventas"_s,
                   Json{{"id_empresa", aStd(_empresa)},
                        {"id_cliente", nullptr},
                        {"id_nivel_precio", nullptr},
                        {"descuento_total", 0.0},
                        {"detalles",
                         Json::array({Json{{"id_producto", aStd(producto)}, {"cantidad", 3}}})},
                        {"pagos",
                         Json::array({Json{{"metodo_pago", "efectivo"},
                                           {"monto", total},
                                           {"monto_recibido", std::ceil(total / 100.0) * 100.0}}})},
                        {"id_venta_local", "recorrido-1"},
                        {"generar_cxc", false}});
        QCOMPARE(venta.estado, 201);
        const Json &linea = venta.json.at("detalles").at(0);
        // Price and cost are taken from the sold line and not from the catalog, so the figures
        // below are checked against what the server charged.
        const qint64 unidad = recorrido::centavosDe(linea, "precio_unitario");
        const qint64 margen = unidad - recorrido::centavosDe(linea, "costo_unitario");
        QCOMPARE(recorrido::centavosDe(venta.json, "total"), 3 * unidad);

        const Contestacion devolucion =
            enviar("POST", u"/devoluciones"_s,
                   Json{{"id_empresa", aStd(_empresa)},
                        {"id_venta", venta.json.at("id_venta")},
                        {"motivo", "No era la medida"},
                        {"metodo_reembolso", "efectivo"},
                        {"detalles", Json::array({Json{{"id_detalle_venta", linea.at("id_detalle")},
                                                       {"cantidad", 1}}})}});
        QCOMPARE(devolucion.estado, 201);
        QCOMPARE(recorrido::centavosDe(devolucion.json, "monto_total"), unidad);

        const recorrido::Cifras despues = cifras(producto);
        // Three sold less one returned. At a price of 100.00 and a cost of 60.00 the drawer and
        // the income rise by 200.00 and the profit by 80.00.
        QCOMPARE(despues.efectivoCorte - antes.efectivoCorte, 2 * unidad);
        QCOMPARE(despues.ingresosCorte - antes.ingresosCorte, 2 * unidad);
        QCOMPARE(despues.ingresosUtilidad - antes.ingresosUtilidad, 2 * unidad);
        QCOMPARE(despues.utilidad - antes.utilidad, 2 * margen);
        QCOMPARE(despues.ingresosHoy - antes.ingresosHoy, 2 * unidad);
        QCOMPARE(despues.utilidadHoy - antes.utilidadHoy, 2 * margen);
        // The sale's cash and the refund in rows of their own.
        QCOMPARE(despues.efectivoHoy - antes.efectivoHoy, 3 * unidad);
        QCOMPARE(despues.reembolsosHoy - antes.reembolsosHoy, -unidad);
        QCOMPARE(despues.vendidasSemana - antes.vendidasSemana, 2);

        // Invoiced after the return, so it must cover the two units that were kept. The tax is
        // part of the price: subtotal and IVA together give the same two units, with no cent lost
        // in the split.
        const Contestacion factura =
            enviar("POST", u"/facturacion/generar"_s,
                   Json{{"id_empresa", aStd(_empresa)}, {"id_venta", venta.json.at("id_venta")}});
        QCOMPARE(factura.estado, 200);
        QCOMPARE(recorrido::centavosDe(factura.json, "total"), 2 * unidad);
        QCOMPARE(recorrido::centavosDe(factura.json, "subtotal") +
                     recorrido::centavosDe(factura.json, "total_iva"),
                 2 * unidad);

        // The return is logged as an entry of its own beside the sale; the sale's line keeps its
        // three units.
        const QStringList vistos = movimientosDe(producto);
        const QString salida =
            u"salida -3 Venta "_s + recorrido::textoDe(venta.json, "folio_display");
        const QString entrada =
            u"entrada 1 Devolución "_s + recorrido::textoDe(devolucion.json, "folio");
        QVERIFY2(vistos.contains(salida) && vistos.contains(entrada),
                 qPrintable(vistos.join(u" | "_s)));
        // Three went out and one came back.
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock - 2);
    }

    // The same test runs on both ledgers, which differ in their route, in the name of the
    // account's id and in the field for the other party. `sembradas` is the number of accounts the
    // demo store starts with, settled ones included.
    void cuentasSembradasYNuevas_data()
    {
        QTest::addColumn<QString>("libro");
        QTest::addColumn<QString>("claveCuenta");
        QTest::addColumn<QString>("claveParte");
        QTest::addColumn<QString>("parte");
        QTest::addColumn<int>("sembradas");
        QTest::newRow("por cobrar")
            << u"cxc"_s << u"id_cuenta"_s << u"id_cliente"_s << u"cli-refacciones-garcia"_s << 4;
        QTest::newRow("por pagar") << u"cxp"_s << u"id_cuenta_pagar"_s << u"id_proveedor"_s
                                   << u"prov-electrica-automotriz"_s << 3;
    }

    // The counts are exact, so this has to run before the tests that open accounts: the purchase
    // on credit adds a payable, and the credit sales further down add receivables. Qt Test runs
    // the slots in the order of their declaration.
    void cuentasSembradasYNuevas()
    {
        QFETCH(QString, libro);
        QFETCH(QString, claveCuenta);
        QFETCH(QString, claveParte);
        QFETCH(QString, parte);
        QFETCH(int, sembradas);
        const QString lista = u"/"_s + libro + u"/"_s + _empresa + u"?solo_pendientes="_s;
        QCOMPARE(int(leer(lista + u"false"_s).json.size()), sembradas);

        const Contestacion creada = enviar("POST", u"/"_s + libro,
                                           Json{{"id_empresa", aStd(_empresa)},
                                                {aStd(claveParte), aStd(parte)},
                                                {"concepto", "Saldo de prueba"},
                                                {"monto_original", 1234.5},
                                                {"dias_credito", 15}});
        QCOMPARE(creada.estado, 201);
        const Json id = creada.json.at(aStd(claveCuenta));
        // A new account owes its whole amount, so it must be in the full list and in the one of
        // open accounts.
        for (const QString &solo : {u"false"_s, u"true"_s}) {
            const Json cuentas = leer(lista + solo).json;
            QVERIFY(std::any_of(cuentas.begin(), cuentas.end(),
                                [&](const Json &c) { return c.at(aStd(claveCuenta)) == id; }));
        }
        QCOMPARE(int(leer(lista + u"false"_s).json.size()), sembradas + 1);
        const Json resumen = leer(u"/"_s + libro + u"/resumen/"_s + _empresa).json;
        QCOMPARE(resumen.value("total_cuentas", qint64(0)), qint64(sembradas + 1));
    }

    // A purchase on credit opens its payable and brings stock in under its folio; a cancelled
    // sale puts back what it took out.
    void compraACreditoYVentaCancelada()
    {
        const QString producto =
            _demo->leerBase(u"SELECT id_producto FROM productos ORDER BY id_producto"_s).toString();
        // Five pieces at 100.00 with no payment: the payable must be open for all of the 500.00,
        // which is 50000 cents.
        const Contestacion compra =
            enviar("POST", u"/compras"_s,
                   Json{{"id_empresa", aStd(_empresa)},
                        {"id_proveedor", "prov-electrica-automotriz"},
                        {"generar_cxp", true},
                        {"dias_credito", 10},
                        {"detalles", Json::array({Json{{"id_producto", aStd(producto)},
                                                       {"cantidad", 5},
                                                       {"costo_unitario", 100.0}}})}});
        QCOMPARE(compra.estado, 201);
        const Json cuentas = leer(u"/cxp/"_s + _empresa + u"?solo_pendientes=true"_s).json;
        // Matched by the purchase's id, because this supplier has other accounts as well. Accounts
        // that come from no purchase may lack the key, hence the default.
        QVERIFY(std::any_of(cuentas.begin(), cuentas.end(), [&](const Json &c) {
            return c.value("id_compra", Json()) == compra.json.at("id_compra") &&
                   recorrido::centavosDe(c, "saldo") == 50000;
        }));

        const Contestacion venta =
            enviar("POST", u"/ventas"_s,
                   Json{{"id_empresa", aStd(_empresa)},
                        {"detalles",
                         Json::array({Json{{"id_producto", aStd(producto)}, {"cantidad", 2}}})},
                        {"pagos", Json::array({Json{{"metodo_pago", "tarjeta"}, {"monto", 1.0}}})},
                        {"id_venta_local", "recorrido-cancelada"}});
        QCOMPARE(venta.estado, 201);
        QCOMPARE(enviar("PUT",
                        u"/ventas/"_s + recorrido::textoDe(venta.json, "id_venta") + u"/cancelar"_s,
                        Json{{"motivo", "Se capturó dos veces"}})
                     .estado,
                 200);
        const QStringList vistos = movimientosDe(producto);
        const QString folio = recorrido::textoDe(venta.json, "folio_display");
        // Five in, two out and two back in. The cancellation adds a movement instead of erasing
        // the sale's, and both carry the sale's folio.
        const QStringList esperados{
            u"entrada 5 Compra "_s + recorrido::textoDe(compra.json, "folio"),
            u"salida -2 Venta "_s + folio, u"entrada 2 Cancelación "_s + folio};
        for (const QString &esperado : esperados)
            QVERIFY2(vistos.contains(esperado), qPrintable(vistos.join(u" | "_s)));
    }

    // The two ways in which a workbook can hold its text: in a table shared by the whole book, or
    // inside each cell. The import must read both alike.
    void clientesDeUnLibroXlsx_data()
    {
        QTest::addColumn<bool>("enLinea");
        QTest::newRow("cadenas compartidas") << false;
        QTest::newRow("cadenas en línea") << true;
    }

    void clientesDeUnLibroXlsx()
    {
        QFETCH(bool, enLinea);
        // Names and emails differ between the two rows because both import into the same store:
        // the second must find no customers of the first under its own data.
        const QString marca = enLinea ? u"en línea"_s : u"compartida"_s;
        const QStringList nombres{u"Ana Torres ("_s + marca + u')',
                                  u"Luis Peña ("_s + marca + u')'};
        const QString sufijo = enLinea ? u"linea"_s : u"compartida"_s;
        const QStringList correos{u"ana."_s + sufijo + u"@ejemplo.mx"_s,
                                  u"luis."_s + sufijo + u"@ejemplo.mx"_s};
        const QByteArray libro = recorrido::libroDeClientes(_carpeta.filePath(sufijo + u".xlsx"_s),
                                                            enLinea, nombres, correos);
        // An XLSX workbook is a ZIP archive, which begins with these two letters. An empty result
        // from a failed write stops here too.
        QVERIFY(libro.startsWith("PK"));

        const QString base = u"/clientes/"_s + _empresa + u"/importar"_s;
        const Contestacion vista =
            subir(*_demo, base + u"/previsualizar"_s, libro, u"clientes.xlsx"_s, {}, _token);
        QCOMPARE(vista.estado, 200);
        QVERIFY(vista.json.at("encabezados_archivo") ==
                Json::array({"Nombre", "Teléfono", "Correo"}));
        // The preview gives each cell as text. The phone, stored as a number, comes without
        // decimals, and the missing one of the second customer comes as an empty text in its
        // place; if it were skipped, the email would move into the phone's column.
        QVERIFY2(vista.json.at("filas_muestra") ==
                     Json::array({Json::array({aStd(nombres[0]), "5512345678", aStd(correos[0])}),
                                  Json::array({aStd(nombres[1]), "", aStd(correos[1])})}),
                 vista.crudo.constData());
        QVERIFY(vista.json.at("campos_obligatorios_sin_detectar").empty());

        // The mapping sent with the import goes from field to column index and is built from what
        // the preview detected. Fields with no column are left out.
        Json mapeo = Json::object();
        for (const Json &campo : vista.json.at("campos"))
            if (!campo.at("columna_detectada_indice").is_null())
                mapeo[campo.at("campo").get<std::string>()] = campo.at("columna_detectada_indice");
        const Contestacion hecha =
            subir(*_demo, base, libro, u"clientes.xlsx"_s, serializarJson(mapeo), _token);
        QCOMPARE(hecha.estado, 200);
        // The defaults are chosen to fail: if the answer lacks a key, 0 is not the 2 customers
        // expected, and -1 is not the 0 errors expected.
        QCOMPARE(hecha.json.value("clientes_creados", 0), 2);
        QCOMPARE(hecha.json.value("filas_con_error", -1), 0);

        // Picks the two imported customers by name, since the store has others.
        QStringList encontrados;
        for (const Json &c : leer(u"/clientes/"_s + _empresa).json)
            if (nombres.contains(recorrido::textoDe(c, "nombre")))
                encontrados << recorrido::textoDe(c, "nombre") + u' ' +
                                   recorrido::textoDe(c, "telefono") + u' ' +
                                   recorrido::textoDe(c, "email");
        // Sorted because the order of the server's list does not matter here. The second text has
        // two spaces in a row, where the phone would be.
        encontrados.sort();
        QCOMPARE(encontrados, (QStringList{nombres[0] + u" 5512345678 "_s + correos[0],
                                           nombres[1] + u"  "_s + correos[1]}));
    }

    // A cashier needs only a name; an administrator never gets a PIN, and one who set a PIN
    // on their own account is neither listed on a paired PC nor signed in by it.
    void usuariosYPin()
    {
        const Contestacion cajera = enviar(
            "POST", u"/usuarios"_s,
            Json{{"id_empresa", aStd(_empresa)}, {"nombre", "Rosa Lima"}, {"rol", "cajero"}});
        QCOMPARE(cajera.estado, 201);
        // Email and password are given, so the PIN is what the server has to object to.
        QCOMPARE(enviar("POST", u"/usuarios"_s,
                        Json{{"id_empresa", aStd(_empresa)},
                             {"nombre", "Otra Jefa"},
                             {"email", "otra.jefa@refaccionaria-demo.mx"},
                             {"password", "clave-segura-1"},
                             {"pin", "654321"},
                             {"rol", "administrador"}})
                     .estado,
                 422);

        // The administrator gets a PIN on purpose before the PC is paired. Without one, being
        // absent from the list and refused at the sign-in would say nothing about the role.
        QCOMPARE(enviar("POST", u"/auth/cambiar-pin"_s,
                        Json{{"password_actual", "demo1234"}, {"pin_nuevo", "112233"}})
                     .estado,
                 200);
        const Contestacion caja =
            enviar("POST", u"/dispositivos/emparejar"_s, Json{{"nombre", "Caja de prueba"}});
        QCOMPARE(caja.estado, 201);
        const QString dispositivo = recorrido::textoDe(caja.json, "id_dispositivo");
        const QByteArray secreto = recorrido::textoDe(caja.json, "secreto").toUtf8();
        const Contestacion usuarios = pedir(
            *_demo, "GET", u"/dispositivos/"_s + dispositivo + u"/usuarios"_s, {}, {}, secreto);
        QCOMPARE(usuarios.estado, 200);
        // With an empty list the loop below would pass without having checked anyone.
        QVERIFY(!usuarios.json.empty());
        for (const Json &u : usuarios.json)
            QVERIFY(recorrido::textoDe(u, "id_usuario") != recorrido::kIdAdministradora);
        // Device, secret and PIN are all the right ones, so the 401 can only be for the user.
        const Json entrada{{"id_dispositivo", aStd(dispositivo)},
                           {"secreto_dispositivo", secreto.toStdString()},
                           {"id_usuario", aStd(recorrido::kIdAdministradora)},
                           {"pin", "112233"}};
        QCOMPARE(
            pedir(*_demo, "POST", u"/dispositivos/pin-login"_s, serializarJson(entrada)).estado,
            401);
    }

    // A six-digit PIN cannot be guessed at leisure: the fifth wrong one shuts that user's PIN
    // sign-in for a while, even to the right PIN, and leaves the other users alone.
    void pinBloqueadoTrasCincoFallos()
    {
        const Contestacion caja =
            enviar("POST", u"/dispositivos/emparejar"_s, Json{{"nombre", "Caja de bloqueo"}});
        QCOMPARE(caja.estado, 201);
        const QString dispositivo = recorrido::textoDe(caja.json, "id_dispositivo");
        const QByteArray secreto = recorrido::textoDe(caja.json, "secreto").toUtf8();
        const Json usuarios =
            pedir(*_demo, "GET", u"/dispositivos/"_s + dispositivo + u"/usuarios"_s, {}, {},
                  secreto)
                .json;
        // One user gets shut out and another shows that the rest are not affected.
        QVERIFY(usuarios.size() >= 2);
        const auto entrar = [&](const Json &usuario, const char *pin) {
            const Json cuerpo{{"id_dispositivo", aStd(dispositivo)},
                              {"secreto_dispositivo", secreto.toStdString()},
                              {"id_usuario", usuario.at("id_usuario")},
                              {"pin", pin}};
            return pedir(*_demo, "POST", u"/dispositivos/pin-login"_s, serializarJson(cuerpo));
        };
        const QString bloqueo = u"Demasiados intentos con PIN incorrecto. Intenta de nuevo en 5 "
                                "minutos o entra con tu correo y contraseña."_s;
        // The first four wrong PINs are plain refusals; the fifth already gets the 429 itself, not
        // just the attempt after it.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(entrar(usuarios.at(0), "000000").estado, 401);
        const Contestacion quinto = entrar(usuarios.at(0), "000000");
        QCOMPARE(quinto.estado, 429);
        QCOMPARE(recorrido::textoDe(quinto.json, "detail"), bloqueo);
        // Even an attempt with another PIN is turned away with the same message, so the answer
        // does not tell whether it was right.
        const Contestacion correcto = entrar(usuarios.at(0), "123456");
        QCOMPARE(correcto.estado, 429);
        QCOMPARE(recorrido::textoDe(correcto.json, "detail"), bloqueo);
        // Another user on the same device, right after the block: it applies to the user and not
        // to the PC.
        QCOMPARE(entrar(usuarios.at(1), "123456").estado, 200);
    }

    // A product of the seeded catalog with stock, and its price in cents.
    QPair<QString, qint64> productoConStock(int saltar)
    {
        // `saltar` picks a different product for each test that calls this, so their stocks do not
        // mix. A stock above five covers the three units at most that those tests sell, and the
        // bounds on the price keep out products without a usable one.
        const QString producto =
            _demo
                ->leerBase(
                    u"SELECT id_producto FROM productos WHERE stock_actual > 5 AND "
                    "json_extract(datos, '$.precio_venta') BETWEEN 1 AND 2000 ORDER BY id_producto "
                    "LIMIT 1 OFFSET ?"_s,
                    saltar)
                .toString();
        return {producto, recorrido::centavos(precioDe(producto))};
    }

    Contestacion vender(const QString &producto, qint64 cantidad, const Json &cliente, bool credito,
                        double pagado)
    {
        Json pagos = Json::array();
        // With nothing paid the list stays empty, instead of holding a payment of 0; this is how a
        // sale wholly on credit is sent.
        if (pagado > 0)
            pagos.push_back(Json{{"metodo_pago", "tarjeta"}, {"monto", pagado}});
        return enviar("POST", u"/ventas"_s,
                      Json{{"id_empresa", aStd(_empresa)},
                           {"id_cliente", cliente},
                           {"detalles", Json::array({Json{{"id_producto", aStd(producto)},
                                                          {"cantidad", cantidad}}})},
                           {"pagos", pagos},
                           {"generar_cxc", credito},
                           {"dias_credito", 30}});
    }

    // A return against a credit sale leaves the account's original amount as it was sold and
    // shows on it as a credit note; a credit note is nobody's payment of the month.
    void cuentaGuardaSuMontoOriginal()
    {
        const auto [producto, precio] = productoConStock(1);
        QVERIFY(precio > 0);
        // Read before the sale and again at the end: a return that settles part of an account must
        // not count as money collected this month.
        const auto cobradoMes = [this] {
            return recorrido::centavosDe(leer(u"/cxc/resumen/"_s + _empresa).json, "cobrado_mes");
        };
        const qint64 cobradoAntes = cobradoMes();
        const Contestacion venta = vender(producto, 3, "cli-roberto-sanchez", true, 0);
        QCOMPARE(venta.estado, 201);
        // Cash is asked for, but nothing has been paid on this sale, so there is no cash to hand
        // back. The server must turn the refund into a credit note on the account, which the two
        // checks after the status confirm.
        const Contestacion devolucion = enviar(
            "POST", u"/devoluciones"_s,
            Json{{"id_empresa", aStd(_empresa)},
                 {"id_venta", venta.json.at("id_venta")},
                 {"motivo", "No era la pieza"},
                 {"metodo_reembolso", "efectivo"},
                 {"detalles", Json::array({Json{{"id_detalle_venta",
                                                 venta.json.at("detalles")[0].at("id_detalle")},
                                                {"cantidad", 1}}})}});
        QCOMPARE(devolucion.estado, 201);
        QCOMPARE(recorrido::centavosDe(devolucion.json, "monto_a_cuenta"), precio);
        QCOMPARE(recorrido::textoDe(devolucion.json, "metodo_reembolso"), u"nota_credito"_s);

        // Stays null unless the sale's account is in the list, and the check after the loop then
        // fails before its fields are read.
        Json cuenta;
        for (const Json &c : leer(u"/cxc/"_s + _empresa + u"?solo_pendientes=false"_s).json)
            if (c.value("id_cuenta", Json()) == venta.json.at("id_cuenta_cobrar"))
                cuenta = c;
        QVERIFY(cuenta.is_object());
        // At 100.00 a piece: 300.00 as sold, 100.00 covered by the credit note and 200.00 still
        // owed. The original amount does not go down to 200.00.
        QCOMPARE(recorrido::centavosDe(cuenta, "monto_original"), 3 * precio);
        QCOMPARE(recorrido::centavosDe(cuenta, "monto_pagado"), precio);
        QCOMPARE(recorrido::centavosDe(cuenta, "saldo"), 2 * precio);
        QCOMPARE(cuenta.at("pagos").size(), size_t(1));
        const Json &nota = cuenta.at("pagos")[0];
        QCOMPARE(recorrido::textoDe(nota, "metodo_pago"), u"nota_credito"_s);
        QCOMPARE(recorrido::centavosDe(nota, "monto"), precio);
        QCOMPARE(recorrido::textoDe(nota, "referencia"),
                 u"Devolución "_s + recorrido::textoDe(devolucion.json, "folio"));
        QCOMPARE(cobradoMes(), cobradoAntes);
    }

    // The invoice goes to the sale's customer when it has an RFC, with its name and fiscal data;
    // otherwise to the general public.
    void facturaAlReceptor_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("rfc");
        QTest::addColumn<QString>("razonSocial");
        QTest::addColumn<QString>("regimen");
        QTest::newRow("cliente con RFC")
            << u"cli-taller-hermanos-lopez"_s << u"THL150320KJ4"_s
            << u"Taller Mecánico Hermanos López S. de R.L."_s << u"601"_s;
        QTest::newRow("cliente sin RFC") << u"cli-maria-fernandez"_s << u"XAXX010101000"_s
                                         << u"PÚBLICO EN GENERAL"_s << u"616"_s;
        QTest::newRow("mostrador")
            << QString() << u"XAXX010101000"_s << u"PÚBLICO EN GENERAL"_s << u"616"_s;
    }

    void facturaAlReceptor()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, rfc);
        QFETCH(QString, razonSocial);
        QFETCH(QString, regimen);
        const auto [producto, precio] = productoConStock(2);
        // An empty `cliente` means a sale at the counter with no customer and is sent as null, not
        // as an empty id. The one unit is paid in full by card, so no account is opened.
        const Contestacion venta =
            vender(producto, 1, cliente.isEmpty() ? Json() : Json(aStd(cliente)), false,
                   double(precio) / 100.0);
        QCOMPARE(venta.estado, 201);
        const Contestacion factura =
            enviar("POST", u"/facturacion/generar"_s,
                   Json{{"id_empresa", aStd(_empresa)}, {"id_venta", venta.json.at("id_venta")}});
        QCOMPARE(factura.estado, 200);
        QCOMPARE(recorrido::textoDe(factura.json, "rfc_receptor"), rfc);
        QCOMPARE(recorrido::textoDe(factura.json, "razon_social_receptor"), razonSocial);
        QCOMPARE(recorrido::textoDe(factura.json, "regimen_fiscal_receptor"), regimen);
        // The invoice's total is the price paid by the customer, so the tax is within it and not
        // on top.
        QCOMPARE(recorrido::centavosDe(factura.json, "total"), precio);
    }

    // A stamped invoice must be cancelled first: the sale says which one, and stays as it was.
    void ventaFacturadaNoSeCancela()
    {
        const auto [producto, precio] = productoConStock(3);
        // Both units are paid in full, so that the invoice is the one thing that can stand in the
        // way of the cancellation.
        const Contestacion venta = vender(producto, 2, Json(), false, 2.0 * double(precio) / 100.0);
        QCOMPARE(venta.estado, 201);
        const QString idVenta = recorrido::textoDe(venta.json, "id_venta");
        const Contestacion factura =
            enviar("POST", u"/facturacion/generar"_s,
                   Json{{"id_empresa", aStd(_empresa)}, {"id_venta", aStd(idVenta)}});
        QCOMPARE(factura.estado, 200);
        // Series and number joined by a hyphen, as the refusal is expected to name the invoice.
        const QString folio = recorrido::textoDe(factura.json, "serie") + u'-' +
                              QString::number(factura.json.value("folio", 0));
        // Read after the sale and before the refused attempt: the refusal must not put the two
        // units back.
        const qint64 stock =
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong();

        const QString ruta = u"/ventas/"_s + idVenta + u"/cancelar"_s;
        const Contestacion rechazada = enviar("PUT", ruta, Json{{"motivo", "Error de captura"}});
        QCOMPARE(rechazada.estado, 409);
        QCOMPARE(recorrido::textoDe(rechazada.json, "detail"),
                 u"La venta tiene la factura "_s + folio +
                     u" timbrada: cancélala primero en Facturación."_s);
        QCOMPARE(recorrido::textoDe(leer(u"/ventas/detalle/"_s + idVenta).json, "estado"),
                 u"completada"_s);
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock);

        // Once the invoice is cancelled the very same request goes through, which shows that the
        // refusal came from the invoice and not from the sale.
        QCOMPARE(enviar("POST",
                        u"/facturacion/"_s + recorrido::textoDe(factura.json, "id_factura") +
                            u"/cancelar"_s,
                        Json{{"motivo", "02"}})
                     .estado,
                 200);
        QCOMPARE(enviar("PUT", ruta, Json{{"motivo", "Error de captura"}}).estado, 200);
    }

    // One story of today's counter, step by step: after each one every report equals the sum
    // worked out by hand, as a change since the story began. "libro" sells at $100.00 and costs
    // $45.00 ($55.00 of profit a unit); "disco" sells at $221.00 and costs $120.00; "f1" and
    // "f2" share their name. What goes back shows in rows of its own on the day it goes back.
    void librosCuadran_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("lineas");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<double>("monto"); // paid at the counter, or on the account
        QTest::addColumn<double>("descuento");
        QTest::addColumn<int>("estado");
        // caja, ingresos, utilidad, efectivo, tarjeta, crédito, reembolsos en efectivo,
        // reembolsos con tarjeta, notas de crédito, abonos, cartera (pesos)
        QTest::addColumn<QList<double>>("esperado");
        // Adds one row; the values go in the order of the columns above, whose types they must
        // match. Each `esperado` is the total since the story began and not the effect of its row
        // alone, so a row is read by its difference from the one before.
        const auto paso = [](const char *nombre, const char *accion, const char *venta,
                             const char *lineas, const char *metodo, double monto, double descuento,
                             int estado, QList<double> esperado) {
            QTest::newRow(nombre) << QString::fromUtf8(accion) << QString::fromUtf8(venta)
                                  << QString::fromUtf8(lineas) << QString::fromUtf8(metodo) << monto
                                  << descuento << estado << esperado;
        };
        // 3 × 100 = 300 in the drawer and as income, with a profit of 3 × 55 = 165.
        paso("A: 3 en efectivo (paga con 500)", "venta", "A", "libro:3", "efectivo", 300, 0, 201,
             {300, 300, 165, 300, 0, 0, 0, 0, 0, 0, 0});
        // The refund has its own row, -100, and the row of cash sales stays at 300: 300 - 100 =
        // 200 is what the drawer holds.
        paso("A: devuelve 1 en efectivo", "devolucion", "A", "libro:1", "efectivo", 0, 0, 201,
             {200, 200, 110, 300, 0, 0, -100, 0, 0, 0, 0});
        // One unit had been refunded already, so the cancellation gives back 200 and not 300,
        // which brings the refunds to -300.
        paso("A: cancelada, devuelve solo lo que quedaba", "cancelar", "A", "", "", 0, 0, 200,
             {0, 0, 0, 300, 0, 0, -300, 0, 0, 0, 0});
        // A card sale counts as income but leaves the drawer alone.
        paso("B: 2 con tarjeta", "venta", "B", "libro:2", "tarjeta", 200, 0, 201,
             {0, 200, 110, 300, 200, 0, -300, 0, 0, 0, 0});
        paso("B: devuelve las 2 a la tarjeta", "devolucion", "B", "libro:2", "tarjeta", 0, 0, 201,
             {0, 0, 0, 300, 200, 0, -300, -200, 0, 0, 0});
        // The refused cancellation repeats the figures of the row before: nothing may have moved.
        paso("B: devuelta por completo, no se cancela", "cancelar", "B", "", "", 0, 0, 422,
             {0, 0, 0, 300, 200, 0, -300, -200, 0, 0, 0});
        // Sold wholly on credit: 400 of income and 4 × 55 = 220 of profit at once, nothing in the
        // drawer, and 400 owed.
        paso("C: 4 a crédito", "venta", "C", "libro:4", "efectivo", 0, 0, 201,
             {0, 400, 220, 300, 200, 400, -300, -200, 0, 0, 400});
        // The payment moves 150 from the receivables to the drawer; income and profit stay as they
        // were.
        paso("C: abono de 150 en efectivo", "abono", "C", "", "efectivo", 150, 0, 200,
             {150, 400, 220, 300, 200, 400, -300, -200, 0, 150, 250});
        // The returned 100 comes off the 250 still owed and not out of the drawer, although cash
        // was asked for.
        paso("C: devuelve 1, nota de crédito a la cuenta", "devolucion", "C", "libro:1", "efectivo",
             0, 0, 201, {150, 300, 165, 300, 200, 400, -300, -200, -100, 150, 150});
        // Three units, 300, were left. The 150 paid goes back in cash, taking the refunds from
        // -300 to -450, and the 150 owed is written off, taking the credit notes from -100 to
        // -250.
        paso("C: cancelada, devuelve lo abonado y cancela el resto", "cancelar", "C", "", "", 0, 0,
             200, {0, 0, 0, 300, 200, 400, -450, -200, -250, 150, 0});
        // The sale of 200 is split into two rows: 50 more in cash and 150 more on credit.
        paso("D: 2, 50 de enganche y el resto a crédito", "venta", "D", "libro:2", "efectivo", 50,
             0, 201, {50, 200, 110, 350, 200, 550, -450, -200, -250, 150, 150});
        // The debt of 150 is larger than the 100 returned, so all of it goes to the account and 50
        // stays owed.
        paso("D: devuelve 1, todo a la cuenta", "devolucion", "D", "libro:1", "efectivo", 0, 0, 201,
             {50, 100, 55, 350, 200, 550, -450, -200, -350, 150, 50});
        // Of the 100 returned, 50 settles what is owed and the other 50, the down payment, comes
        // back in cash.
        paso("D: devuelve la otra, salda la cuenta y reembolsa 50", "devolucion", "D", "libro:1",
             "efectivo", 0, 0, 201, {0, 0, 0, 350, 200, 550, -500, -200, -400, 150, 0});
        paso("D: devuelta por completo, no se cancela", "cancelar", "D", "", "", 0, 0, 422,
             {0, 0, 0, 350, 200, 550, -500, -200, -400, 150, 0});
        // 3 × 221 + 1 × 100 = 763 less 100: the discount falls 86.89 on the discs (663 of 763)
        // and the rest, 13.11, on the last line. Profit 576.11 − 360 + 86.89 − 45 = 258.
        paso("E: 3 discos y 1 balata con 100 de descuento", "venta", "E", "disco:3,libro:1",
             "efectivo", 663, 100, 201, {663, 663, 258, 1013, 200, 550, -500, -200, -400, 150, 0});
        // One disc of three: 576.11 / 3 = 192.04.
        paso("E: devuelve 1 disco a su precio con descuento", "devolucion", "E", "disco:1",
             "efectivo", 0, 0, 201,
             {470.96, 470.96, 185.96, 1013, 200, 550, -692.04, -200, -400, 150, 0});
        // The rest: 576.11 − 192.04 + 86.89; never more than the sale took.
        paso("E: devuelve lo demás", "devolucion", "E", "disco:2,libro:1", "efectivo", 0, 0, 201,
             {0, 0, 0, 1013, 200, 550, -1163, -200, -400, 150, 0});
        // 2 × 80 + 90 = 250, with 30 of profit on each of the three filters, 90 in all.
        paso("F: dos filtros del mismo nombre con tarjeta", "venta", "F", "f1:2,f2:1", "tarjeta",
             250, 0, 201, {0, 250, 90, 1013, 450, 550, -1163, -200, -400, 150, 0});
        // Its amount comes from the sale picked; the expected change is added when it is known.
        paso("G: devuelve hoy en efectivo una pieza de una venta de ayer", "devolucion_ayer", "",
             "", "efectivo", 0, 0, 201, {0, 250, 90, 1013, 450, 550, -1163, -200, -400, 150, 0});
    }

    void librosCuadran()
    {
        QFETCH(QString, accion);
        QFETCH(QString, venta);
        QFETCH(QString, lineas);
        QFETCH(QString, metodo);
        QFETCH(double, monto);
        QFETCH(double, descuento);
        QFETCH(int, estado);
        QFETCH(QList<double>, esperado);
        // Done in the first row and kept for the rest, since a test function runs once per row.
        // The products are created first, and the starting books are taken after them and after
        // the sales of earlier tests.
        if (_productosLibros.isEmpty()) {
            _productosLibros = {{u"libro"_s, crearProducto("Balata del libro", "LIBRO-1", 45, 100)},
                                {u"disco"_s, crearProducto("Disco del libro", "LIBRO-2", 120, 221)},
                                {u"f1"_s, crearProducto("Filtro del libro", "LIBRO-F1", 50, 80)},
                                {u"f2"_s, crearProducto("Filtro del libro", "LIBRO-F2", 60, 90)}};
            for (const QString &id : std::as_const(_productosLibros))
                QVERIFY(!id.isEmpty());
            _librosAntes = libros();
            // Has to follow the call of `libros`, which is what sets `_costoHoy`.
            _costoAntes = _costoHoy;
        }

        Contestacion hecha;
        if (accion == u"venta"_s) {
            // A sale with nothing paid sends no payments. In cash the customer hands over at least
            // 700, so 300 is paid with 400 of change, and the expected drawer still rises by 300;
            // a card payment sends null as the amount received.
            Json pagos = Json::array();
            if (monto > 0)
                pagos.push_back(
                    Json{{"metodo_pago", aStd(metodo)},
                         {"monto", monto},
                         {"monto_recibido",
                          metodo == u"efectivo"_s ? Json(std::max(monto, 700.0)) : Json()}});
            Json cuerpo{{"id_empresa", aStd(_empresa)},
                        {"detalles", lineasLibros(lineas)},
                        {"descuento_total", descuento},
                        {"pagos", pagos}};
            // Whatever the payment leaves is owed on the customer's account.
            const bool credito = venta == u"C"_s || venta == u"D"_s;
            cuerpo["id_cliente"] = credito ? Json("cli-refacciones-garcia") : Json();
            cuerpo["generar_cxc"] = credito;
            cuerpo["dias_credito"] = 30;
            hecha = enviar("POST", u"/ventas"_s, cuerpo);
            // The whole answer is kept, because returns, cancellations and payments need the ids
            // in it.
            _ventasLibros[venta] = hecha.json;
        } else if (accion == u"devolucion"_s) {
            const Json &v = _ventasLibros.value(venta);
            hecha = enviar("POST", u"/devoluciones"_s,
                           Json{{"id_empresa", aStd(_empresa)},
                                {"id_venta", v.at("id_venta")},
                                {"motivo", "No era la pieza"},
                                {"metodo_reembolso", aStd(metodo)},
                                {"detalles", lineasLibros(lineas, v)}});
        } else if (accion == u"devolucion_ayer"_s) {
            hecha = devolverVentaDeAyer();
            // A check that failed inside the helper does not stop this function by itself; without
            // this return the comparison of the books would add a second, misleading failure.
            if (QTest::currentTestFailed())
                return;
        } else if (accion == u"cancelar"_s) {
            hecha =
                enviar("PUT",
                       u"/ventas/"_s + recorrido::textoDe(_ventasLibros.value(venta), "id_venta") +
                           u"/cancelar"_s,
                       Json{{"motivo", "Se equivocó de pieza"}});
            if (estado == 422)
                QCOMPARE(recorrido::textoDe(hecha.json, "detail"),
                         u"La venta ya fue devuelta por completo: no queda nada que cancelar."_s);
        } else {
            // What remains is "abono": the payment goes to the account that the credit sale
            // opened, whose id came in the sale's answer.
            hecha = enviar("POST",
                           u"/cxc/"_s +
                               recorrido::textoDe(_ventasLibros.value(venta), "id_cuenta_cobrar") +
                               u"/abonar"_s,
                           Json{{"id_usuario", aStd(recorrido::kIdAdministradora)},
                                {"monto", monto},
                                {"metodo_pago", aStd(metodo)}});
        }
        QVERIFY2(hecha.estado == estado, hecha.crudo.constData());

        // `libros` also checks the reports against each other. If that failed, comparing the
        // change would say nothing more, so the row ends here.
        const recorrido::Libros cambio = libros() - _librosAntes;
        if (QTest::currentTestFailed())
            return;
        recorrido::Libros cuentas;
        // The table is in pesos and the books in cents: 470.96 becomes 47096.
        for (int i = 0; i < recorrido::Libros::kCampos; ++i)
            cuentas.campos()[i] = recorrido::centavos(esperado.value(i));
        // All zeros until the return of yesterday's sale has run, so it changes nothing for the
        // rows before that one.
        cuentas = cuentas + _ajusteLibros;
        // All eleven fields must match to the cent, and on a failure both sets are printed. The
        // profit is then checked in another way, from the cost: after sale E the income is 663 and
        // the cost 3 × 120 + 45 = 405, which leaves 258.
        QVERIFY2(cambio == cuentas,
                 qPrintable(cambio.texto() + u"\nesperado: "_s + cuentas.texto()));
        // Every line of the story has a cost: the profit is the income less the cost.
        QCOMPARE(cambio.utilidad, cambio.ingresos - (_costoHoy - _costoAntes));

        if (venta == u"F"_s) {
            // Products that share a name are two best sellers, each with its SKU.
            const QString rango =
                u"?fecha_inicio="_s + hoy() + u"&fecha_fin="_s + hoy() + u"&limit=100"_s;
            QStringList filtros;
            for (const Json &p : leer(u"/reportes/productos-top/"_s + _empresa + rango).json)
                if (recorrido::textoDe(p, "nombre_producto") == u"Filtro del libro"_s)
                    filtros << u"%1 %2 %3"_s.arg(recorrido::textoDe(p, "sku"))
                                   .arg(p.value("cantidad_vendida", qint64(0)))
                                   .arg(recorrido::centavosDe(p, "ingresos"));
            // Two at 80.00 make 16000 cents and one at 90.00 makes 9000. Grouping by name would
            // give a single entry of three pieces. The order counts as well: the one that sold
            // more comes first.
            QCOMPARE(filtros, (QStringList{u"LIBRO-F1 2 16000"_s, u"LIBRO-F2 1 9000"_s}));
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstDemoRecorrido)
#include "tst_demo_recorrido.moc"
