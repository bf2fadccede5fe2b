/*
 * Turns a cash cut or a profit report into rows of typed cells, and those rows into CSV text or
 * XLSX bytes. filasCorte and filasUtilidad lay out each report once and both aCsv and aXlsx read
 * the result, so a changed row shows in both formats. Number text has one source: cifrasDe
 * extracts the shortest digits, posicional places the point, and textoMonto, textoMargen and
 * _formatearProductos finish it in their own way. CSV text stays Unicode until compartirCsv
 * encodes it, while a workbook is written to a temporary folder, read back and handed on as bytes.
 */
#include "core/exportacion/reporte_exportador.h"

#include "core/exportacion/csv.h"
#include "core/plataforma/compartir_archivo.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

const QString kFormatoFechaReporte = u"dd/MM/yyyy"_s;
// Year first, so names sort by date, and without the slashes of the report format, which a path
// would take as separators.
const QString kFormatoFechaArchivo = u"yyyy-MM-dd"_s;
// Applied to UTF-16 units, which are never fewer than the characters they encode, so a cut text
// stays within the limit.
constexpr qsizetype kMaximoCelda = 32767;

// The shortest decimal digits that read back as the same double, and where the point goes:
// the value is 0.d1d2d3... times 10^(exponente + 1).
struct Cifras
{
    // Stays false for minus zero, so zero never prints with a sign.
    bool negativo = false;
    // No point and no sign; the first digit is zero only for the value 0, held as "0" with
    // exponent 0.
    std::string digitos;
    // The power of ten of the first digit: 3 for 1250, 0 for 1.5, -2 for 0.05.
    int exponente = 0;
};

// Takes apart the shortest scientific text: 1250 is written "1.25e+03", which gives digitos "125"
// and exponente 3. The value must be finite, since the text of infinity or NaN has no exponent to
// split at.
Cifras cifrasDe(double valor)
{
    Cifras c;
    c.negativo = std::signbit(valor) && valor != 0;
    // At most 17 digits, a point and an exponent such as e-308 are written, well under 64 bytes.
    char texto[64];
    const auto r = std::to_chars(texto, texto + sizeof texto, std::fabs(valor),
                                 std::chars_format::scientific);
    const std::string_view escrito(texto, std::size_t(r.ptr - texto));
    const std::size_t e = escrito.find('e');
    for (const char d : escrito.substr(0, e))
        if (d != '.')
            c.digitos += d;
    // std::from_chars rejects a leading plus, so "+03" is read from after its sign, while "-07" is
    // read with its minus.
    std::from_chars(escrito.data() + e + (escrito[e + 1] == '+' ? 2 : 1),
                    escrito.data() + escrito.size(), c.exponente);
    return c;
}

// Positional form: the whole part and the fraction's digits (empty for a whole number).
std::pair<std::string, std::string> posicional(const Cifras &c)
{
    // The first exponente + 1 digits are the whole part, filled up with zeros when they run out:
    // "125" with exponent 3 gives "1250" and no fraction, "1225" with exponent 1 gives "12" and
    // "25".
    const int n = int(c.digitos.size());
    if (c.exponente >= 0) {
        std::string entero = c.digitos.substr(0, std::size_t(std::min(n, c.exponente + 1)));
        entero.append(std::size_t(std::max(0, c.exponente + 1 - n)), '0');
        const std::string fraccion =
            n > c.exponente + 1 ? c.digitos.substr(std::size_t(c.exponente + 1)) : std::string();
        return {entero, fraccion == "0" ? std::string() : fraccion};
    }
    // Below 1 the zeros after the point have to be put back: 0.05 is "5" with exponent -2, so one
    // zero goes in front and the fraction is "05".
    return {"0", std::string(std::size_t(-c.exponente - 1), '0') + c.digitos};
}

QString conSigno(bool negativo, const std::string &texto)
{
    const QString t = QString::fromLatin1(texto.data(), qsizetype(texto.size()));
    return negativo ? QString(QLatin1Char('-') + t) : t;
}

// Adds one unit in the last place of a string of decimal digits.
std::string masUno(std::string digitos)
{
    // Carries from the right: "129" becomes "130". Only a string of nines leaves the loop, and it
    // grows by a digit: "999" becomes "1000".
    for (auto i = digitos.size(); i-- > 0;) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return digitos;
        }
        digitos[i] = '0';
    }
    return '1' + digitos;
}

// A cell of a report row: the CSV writes its text, the workbook its kind.
struct CeldaHoja
{
    // The workbook only tells texto from the other two. entero and monto differ in their CSV text:
    // 5 is "5" as a count and "5.0" as an amount.
    enum class Tipo { texto, entero, monto };
    Tipo tipo = Tipo::texto;
    QString texto;
    // Read only by aXlsx, and only for numeric cells; the CSV takes texto for every kind.
    double numero = 0;
};
using FilaHoja = QList<CeldaHoja>;

CeldaHoja celdaTexto(const QString &t)
{
    return {CeldaHoja::Tipo::texto, t, 0};
}

CeldaHoja celdaEntero(qint64 n)
{
    return {CeldaHoja::Tipo::entero, QString::number(n), double(n)};
}

CeldaHoja celdaMonto(double m)
{
    return {CeldaHoja::Tipo::monto, ReporteExportador::textoMonto(m), m};
}

FilaHoja celdasTexto(std::initializer_list<QString> lista)
{
    FilaHoja fila;
    for (const QString &t : lista)
        fila.append(celdaTexto(t));
    return fila;
}

// Each empty FilaHoja is a blank row between sections. Rows differ in length, as each section has
// its own columns.
QList<FilaHoja> filasCorte(const CorteCaja &corte, const QString &empresa, const QString &zona)
{
    QList<FilaHoja> filas;
    // Slightly above the eleven fixed rows, so the list need not grow while it is filled.
    filas.reserve(12 + corte.desgloseMetodoPago.size() + corte.ventas.size());
    filas << celdasTexto({u"Corte de caja"_s, empresa})
          << celdasTexto({u"Fecha"_s, corte.fecha.toString(kFormatoFechaReporte)}) << FilaHoja()
          << celdasTexto({u"Ventas"_s, u"Ingresos"_s, u"Efectivo esperado"_s})
          << FilaHoja{celdaEntero(corte.ventasCount), celdaMonto(corte.ingresosTotal),
                      celdaMonto(corte.efectivoEsperado)}
          << FilaHoja()
          << celdasTexto({u"Desglose por método de pago"_s})
          // The rows count sales, payments on accounts or refunds: "Operaciones" fits them all.
          << celdasTexto({u"Método"_s, u"Operaciones"_s, u"Monto"_s});
    for (const DesglosePago &d : corte.desgloseMetodoPago)
        filas << FilaHoja{celdaTexto(etiquetaMetodoPago(d.metodoPago)), celdaEntero(d.cantidad),
                          celdaMonto(d.monto)};
    filas << FilaHoja() << celdasTexto({u"Detalle de ventas"_s})
          << celdasTexto({u"Hora"_s, u"Folio"_s, u"Productos"_s, u"Cliente"_s, u"Vendedor"_s,
                          u"Métodos de pago"_s, u"Estado"_s, u"Total"_s});
    // The sale's hour is a UTC instant, so it is moved to the given zone before only hours and
    // minutes are kept. A sale without a customer name is shown as "Mostrador".
    for (const VentaResumenCorte &v : corte.ventas)
        filas << FilaHoja{celdaTexto(enZona(v.hora, zona).toString(u"HH:mm"_s)),
                          celdaTexto(v.folioDisplay),
                          celdaTexto(ReporteExportador::_formatearProductos(v.productos)),
                          celdaTexto(v.nombreCliente.value_or(u"Mostrador"_s)),
                          celdaTexto(v.nombreUsuario),
                          celdaTexto(v.metodosPago.join(u" + "_s)),
                          celdaTexto(v.estado),
                          celdaMonto(v.total)};
    return filas;
}

// The margin is a text cell because it may be "—"; in the workbook it is therefore a string even
// when there is a figure, unlike the amounts beside it.
QList<FilaHoja> filasUtilidad(const ReporteUtilidad &r, const QList<ProductoTop> &productos,
                              const QString &empresa)
{
    QList<FilaHoja> filas;
    filas.reserve(12 + r.desgloseDiario.size() + productos.size());
    filas << celdasTexto({u"Reporte de utilidad"_s, empresa})
          << celdasTexto({u"Del"_s, r.fechaInicio.toString(kFormatoFechaReporte), u"al"_s,
                          r.fechaFin.toString(kFormatoFechaReporte)})
          << FilaHoja()
          << celdasTexto({u"Ingresos"_s, u"Costo"_s, u"Utilidad"_s, u"Margen %"_s, u"Ventas"_s})
          << FilaHoja{celdaMonto(r.ingresosTotales), celdaMonto(r.costoTotal),
                      celdaMonto(r.utilidadBruta),
                      celdaTexto(ReporteExportador::textoMargen(r.margenPct)),
                      celdaEntero(r.ventasCount)}
          << FilaHoja() << celdasTexto({u"Tendencia diaria"_s})
          << celdasTexto({u"Fecha"_s, u"Ingresos"_s, u"Utilidad"_s, u"Ventas"_s});
    for (const UtilidadDia &d : r.desgloseDiario)
        filas << FilaHoja{celdaTexto(d.fecha.toString(kFormatoFechaReporte)),
                          celdaMonto(d.ingresos), celdaMonto(d.utilidad),
                          celdaEntero(d.ventasCount)};
    filas << FilaHoja() << celdasTexto({u"Productos más vendidos"_s})
          << celdasTexto({u"Producto"_s, u"SKU"_s, u"Cantidad vendida"_s, u"Ingresos"_s});
    for (const ProductoTop &p : productos)
        filas << FilaHoja{celdaTexto(p.nombreProducto), celdaTexto(p.sku.value_or(QString())),
                          celdaEntero(p.cantidadVendida), celdaMonto(p.ingresos)};
    return filas;
}

// An empty row yields an empty line, which keeps the sections apart. Quoting is left to csvFila,
// so cell texts must arrive here unquoted.
QString aCsv(const QList<FilaHoja> &filas)
{
    QStringList lineas;
    lineas.reserve(filas.size());
    QStringList campos;
    for (const FilaHoja &fila : filas) {
        campos.clear();
        for (const CeldaHoja &c : fila)
            campos.append(c.texto);
        lineas.append(csvFila(campos));
    }
    return lineas.join(u"\r\n"_s);
}

// The workbook writer prints numbers with the C library, which follows the process locale:
// under a locale with a decimal comma the sheet would hold "1250,5", which no reader takes.
class NumerosEnLocaleC
{
public:
    NumerosEnLocaleC()
    {
        // The name is copied into a string because the next setlocale call may overwrite the
        // buffer it points to.
        if (const char *actual = std::setlocale(LC_NUMERIC, nullptr))
            _anterior = actual;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~NumerosEnLocaleC()
    {
        if (!_anterior.empty())
            std::setlocale(LC_NUMERIC, _anterior.c_str());
    }
    // A copy would restore the locale a second time, possibly while the first object still needs
    // "C".
    NumerosEnLocaleC(const NumerosEnLocaleC &) = delete;
    NumerosEnLocaleC &operator=(const NumerosEnLocaleC &) = delete;

private:
    std::string _anterior;
};

QByteArray rutaNativa(const QString &ruta)
{
#ifdef Q_OS_WIN
    return ruta.toUtf8(); // the writer opens UTF-8 paths with the wide Windows calls
#else
    return QFile::encodeName(ruta);
#endif
}

// Turns the writer's error codes into exceptions, so a failed cell stops the whole workbook; paso
// tells which call failed.
void revisar(lxw_error error, const char *paso)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(paso) + ": " + lxw_strerror(error));
}

// Builds the workbook in the temporary folder, closes it and returns the file's bytes. The folder
// goes away with carpeta on every way out, by return or by exception.
QByteArray aXlsx(const QString &nombreHoja, const QList<FilaHoja> &filas)
{
    // The writer only writes to files, and its own scratch files would go to the drive's root on
    // Windows, which a shop's PC may not let it write: both go to a folder of our own.
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw std::runtime_error("No se pudo crear una carpeta temporal: " +
                                 carpeta.errorString().toStdString());
    const QString ruta = carpeta.filePath(u"reporte.xlsx"_s);
    // Both paths are kept in variables so that the pointers taken from them below stay valid.
    QByteArray rutaArchivo = rutaNativa(ruta);
    QByteArray rutaTemporal = rutaNativa(carpeta.path());

    // Must live until after workbook_close: with constant_memory off, the cells are held in memory
    // and their numbers are printed only at the close.
    NumerosEnLocaleC locale;
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_FALSE;
    opciones.tmpdir = rutaTemporal.data();
    opciones.use_zip64 = LXW_FALSE;
    lxw_workbook *libro = workbook_new_opt(rutaArchivo.constData(), &opciones);
    if (!libro)
        throw std::runtime_error("No se pudo crear el libro");
    // Named at once, so the workbook never gets a default "Sheet1".
    lxw_worksheet *hoja = workbook_add_worksheet(libro, nombreHoja.toUtf8().constData());
    if (!hoja) {
        // Closing is also what frees the workbook, so it is done even though nothing useful was
        // written.
        workbook_close(libro);
        throw std::runtime_error("No se pudo crear la hoja");
    }
    try {
        // The index in the list is the row in the sheet, so an empty row writes nothing but still
        // leaves its gap.
        for (qsizetype r = 0; r < filas.size(); ++r) {
            const FilaHoja &fila = filas.at(r);
            for (qsizetype c = 0; c < fila.size(); ++c) {
                const CeldaHoja &celda = fila.at(c);
                const auto renglon = lxw_row_t(r);
                const auto columna = lxw_col_t(c);
                if (celda.tipo == CeldaHoja::Tipo::texto) {
                    if (celda.texto.isEmpty())
                        continue; // an empty text is an empty cell, as in the CSV
                    // A cell holds at most 32,767 characters; the writer refuses more.
                    const QByteArray utf8 = celda.texto.left(kMaximoCelda).toUtf8();
                    // Always as a string: text such as "=1+1" must never become a formula.
                    revisar(worksheet_write_string(hoja, renglon, columna, utf8.constData(),
                                                   nullptr),
                            "worksheet_write_string");
                } else {
                    revisar(worksheet_write_number(hoja, renglon, columna, celda.numero, nullptr),
                            "worksheet_write_number");
                }
            }
        }
    } catch (...) {
        // The result of this close is ignored so that the first error is the one that reaches the
        // caller.
        workbook_close(libro);
        throw;
    }
    // Outside the try on purpose: the close frees the workbook even when it fails, and the catch
    // above would close it again. Its result matters, as the file is written here.
    revisar(workbook_close(libro), "workbook_close");

    // Opened only now that the file is complete. Being declared after carpeta, archivo is closed
    // before the folder is removed, which Windows requires for deleting it.
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("No se pudo leer el libro: " + archivo.errorString().toStdString());
    return archivo.readAll();
}

} // namespace

QString ReporteExportador::nombreArchivo(const QString &base, const QDate &fecha,
                                         const QString &extension)
{
    return base + u'_' + fecha.toString(kFormatoFechaArchivo) + u'.' + extension;
}

// Whole quantities carry no point here, unlike in textoMonto: 2 gives "2x", 1.5 gives "1.5x".
QString ReporteExportador::_formatearProductos(const QList<ProductoVendidoResumen> &productos)
{
    if (productos.isEmpty())
        return u"Sin detalle"_s;
    QStringList partes;
    partes.reserve(productos.size());
    for (const ProductoVendidoResumen &p : productos) {
        const Cifras c = cifrasDe(p.cantidad);
        const auto [entero, fraccion] = posicional(c);
        const QString cantidad =
            conSigno(c.negativo, fraccion.empty() ? entero : entero + '.' + fraccion);
        partes.append(cantidad + u"x "_s + p.nombreProducto);
    }
    return partes.join(u", "_s);
}

QString ReporteExportador::textoMonto(double monto)
{
    if (!std::isfinite(monto))
        return QString::number(monto); // never in a read report, but not undefined either
    const Cifras c = cifrasDe(monto);
    const double magnitud = std::fabs(monto);
    // Zero is kept out of the exponent form and ends as "0.0". A single digit gets a ".0" as well:
    // 1e21 is "1.0e+21" and 2.5e-7 is "2.5e-7".
    if (magnitud != 0 && (magnitud < 1e-6 || magnitud >= 1e21)) {
        std::string t = c.digitos.substr(0, 1) + '.' +
                        (c.digitos.size() > 1 ? c.digitos.substr(1) : std::string("0")) + 'e' +
                        (c.exponente < 0 ? "-" : "+") + std::to_string(std::abs(c.exponente));
        return conSigno(c.negativo, t);
    }
    const auto [entero, fraccion] = posicional(c);
    return conSigno(c.negativo, entero + '.' + (fraccion.empty() ? std::string("0") : fraccion));
}

// Rounds by looking at the second decimal alone, on digits without a sign, which is why halves
// move away from zero. The value is already a percentage and is not multiplied.
QString ReporteExportador::textoMargen(std::optional<double> margen)
{
    if (!margen || !std::isfinite(*margen))
        return u"—"_s;
    // Rounded on the shortest decimal text, so 0.15 gives 0.2 as a person would expect.
    const Cifras c = cifrasDe(*margen);
    auto [entero, fraccion] = posicional(c);
    // Ensures that both decimals read below exist: 5 has no fraction and becomes "00", which ends
    // as "5.0".
    fraccion.resize(std::max<std::size_t>(fraccion.size(), 2), '0');
    std::string decimas = entero + fraccion.substr(0, 1);
    // The point is left out while rounding so that a carry can cross it: 99.96 gives "999", then
    // "1000", and the point goes back before the last digit for "100.0".
    if (fraccion[1] >= '5')
        decimas = masUno(decimas);
    const std::string texto = decimas.substr(0, decimas.size() - 1) + '.' + decimas.back();
    // A negative margin that rounds to nothing loses its sign: -0.04 is "0.0", not "-0.0".
    return conSigno(c.negativo && texto.find_first_not_of("0.") != std::string::npos, texto);
}

QString ReporteExportador::corteCajaCsv(const CorteCaja &corte, const QString &empresa,
                                        const QString &zona)
{
    return aCsv(filasCorte(corte, empresa, zona));
}

QString ReporteExportador::utilidadCsv(const ReporteUtilidad &reporte,
                                       const QList<ProductoTop> &productos,
                                       const QString &empresa)
{
    return aCsv(filasUtilidad(reporte, productos, empresa));
}

QByteArray ReporteExportador::corteCajaXlsx(const CorteCaja &corte, const QString &empresa,
                                            const QString &zona)
{
    return aXlsx(u"Corte de caja"_s, filasCorte(corte, empresa, zona));
}

QByteArray ReporteExportador::utilidadXlsx(const ReporteUtilidad &reporte,
                                           const QList<ProductoTop> &productos,
                                           const QString &empresa)
{
    return aXlsx(u"Utilidad"_s, filasUtilidad(reporte, productos, empresa));
}

QString ReporteExportador::tipoCsv()
{
    return u"text/csv"_s;
}

QString ReporteExportador::tipoXlsx()
{
    return u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
}

// Both strings are taken by value because a coroutine may outlive the caller's variables while
// suspended. The encoding happens here, so the "—" of a missing margin reaches the file as "-".
QCoro::Task<void> ReporteExportador::compartirCsv(QString csv, QString nombreArchivo)
{
    const auto compartir = CompartirArchivo::actual();
    co_await compartir->compartir(codificarLatin1(csv), std::move(nombreArchivo), tipoCsv());
}

// The bytes are already a finished file and go out unchanged, with no encoding step.
QCoro::Task<void> ReporteExportador::compartirXlsx(QByteArray xlsx, QString nombreArchivo)
{
    const auto compartir = CompartirArchivo::actual();
    co_await compartir->compartir(std::move(xlsx), std::move(nombreArchivo), tipoXlsx());
}

} // namespace tvx
