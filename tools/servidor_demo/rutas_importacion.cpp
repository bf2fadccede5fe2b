// Spreadsheet imports of products, customers and opening balances: the preview of a file's
// columns and the import with the person's mapping, from a CSV file or an XLSX workbook's first
// sheet.
#include "contexto_demo.h"
#include "hoja_xlsx.h"
#include "libros_demo.h"

#include <QDateTime>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_importacion {

// Turns an uploaded table into products, customers or opening balances. hojaDe splits the file
// into headers and data rows; previsualizar then guesses a column for each field from the header
// names and writes nothing. The import functions build a Lector from the same file and the
// person's mapping, walk the rows inside one transaction, and count the outcome in a Cuenta. A
// problem with the whole file or the mapping throws ErrorDemo before any row is processed, while a
// bad row is reported and skipped so the rest still goes in.
struct Campo
{
    // The key in the preview, in the person's mapping and in the calls to Lector::valor; it must
    // be spelled the same in all three.
    const char *campo;
    const char *etiqueta;
    // The preview lists a required field whose column was not detected, and the import refuses a
    // mapping that leaves it out.
    bool obligatorio;
    QStringList otrosNombres; // headers besides the field's own key that name it
};

// The other names must be written as clave() returns them, lower case, without accents and with
// "_", or they would not match: "Código de barras" is compared as "codigo_de_barras".
const QList<Campo> kCamposProductos = {
    {"nombre", "Nombre", true, {u"descripcion"_s, u"producto"_s, u"articulo"_s}},
    {"sku", "SKU", false, {u"clave"_s, u"codigo"_s}},
    {"codigo_barras", "Código de barras", false, {u"ean"_s, u"upc"_s, u"codigo_de_barras"_s}},
    {"marca", "Marca", false, {}},
    {"categoria", "Categoría", false, {u"linea"_s, u"familia"_s}},
    {"precio_compra", "Precio de compra", false, {u"costo"_s}},
    {"precio_venta", "Precio de venta", true, {u"precio"_s, u"precio_publico"_s}},
    {"stock_actual", "Stock", false, {u"existencia"_s, u"stock"_s, u"cantidad"_s}},
};

// The keys are also the field names in the stored customer JSON: importarClientes loops over this
// list, so a field added here is saved without further code.
const QList<Campo> kCamposClientes = {
    {"nombre", "Nombre", true, {u"cliente"_s, u"razon_social"_s}},
    {"telefono", "Teléfono", false, {u"tel"_s, u"celular"_s}},
    {"email", "Correo electrónico", false, {u"correo"_s, u"e_mail"_s}},
    {"direccion", "Dirección", false, {u"domicilio"_s, u"calle"_s}},
    {"ciudad", "Ciudad", false, {u"municipio"_s}},
    {"estado", "Estado", false, {}},
    {"codigo_postal", "Código postal", false, {u"cp"_s}},
};

// parte is "cliente" or "proveedor" and becomes the key of the first field. A name or an email
// header is accepted for it because importarSaldos looks the party up by either.
QList<Campo> camposSaldos(const char *parte, const char *etiqueta)
{
    return {
        {parte, etiqueta, true, {u"nombre"_s, u"email"_s}},
        {"monto", "Monto", true, {u"saldo"_s, u"importe"_s, u"adeudo"_s}},
        {"concepto", "Concepto", false, {u"descripcion"_s}},
        {"dias_credito", "Días de crédito", false, {u"dias"_s, u"plazo"_s}},
        {"notas", "Notas", false, {u"observaciones"_s}},
    };
}

// A header as a key: lower case, no accents, words joined by "_".
QString clave(const QString &texto)
{
    // Form D splits an accented letter into the plain letter and a combining mark, and dropping
    // the marks leaves the plain one: "Teléfono" ends as "telefono", and "ñ" as "n".
    QString limpio;
    for (const QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            limpio += c;
    // Trimming comes first, so spaces around a header do not turn into underscores. "E-mail"
    // becomes "e_mail".
    return limpio.trimmed().toLower().replace(u' ', u'_').replace(u'-', u'_');
}

// UTF-8 when the bytes are UTF-8 (a BOM is dropped), else Latin-1 as spreadsheets save CSV.
QString textoDe(const QByteArray &bytes)
{
    auto decodificador = QStringDecoder(QStringDecoder::Utf8);
    QString texto = decodificador(bytes);
    // One invalid sequence is enough to read the whole text again as Latin-1, for example an "ó"
    // stored as the single byte 0xF3 before a plain letter.
    if (decodificador.hasError())
        texto = QString::fromLatin1(bytes);
    // Left in place, the mark would belong to the first header, and a column such as "nombre"
    // would not be detected.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// RFC 4180 rows; blank lines are left out.
QList<QStringList> leerCsv(const QString &texto)
{
    QList<QStringList> filas;
    QStringList fila;
    QString celda;
    // True between quotes, where commas and line breaks are part of the cell.
    bool citado = false;
    // Set once the row has had a comma or a quote. It tells a row holding just a quoted empty cell
    // from a blank line, since both have one empty cell.
    bool hayAlgo = false;
    // Adds the cell in progress, keeps the row unless the line was blank, and resets the state for
    // the next row. A line with just "," has two cells and is kept here; hojaDe drops it later if
    // it is a data row.
    const auto cerrarFila = [&] {
        fila << celda;
        if (hayAlgo || fila.size() > 1 || !celda.isEmpty())
            filas << fila;
        fila.clear();
        celda.clear();
        hayAlgo = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (citado) {
            // A doubled quote inside quotes stands for one quote: "6"" tubo" reads as 6" tubo.
            // Both characters are consumed, and this must be tested before the closing quote.
            if (c == u'"' && i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                celda += u'"';
                ++i;
            } else if (c == u'"') {
                citado = false;
            } else {
                celda += c;
            }
        } else if (c == u'"') {
            citado = hayAlgo = true;
        } else if (c == u',') {
            fila << celda;
            celda.clear();
            hayAlgo = true;
        } else if (c == u'\n') {
            cerrarFila();
        } else if (c != u'\r') {
            // A carriage return outside quotes is dropped, so lines ending in CRLF and in LF read
            // alike; inside quotes it stays in the cell.
            celda += c;
        }
    }
    // Picks up a last line that has no line break. After a final line break both are empty and no
    // extra row appears.
    if (!celda.isEmpty() || !fila.isEmpty())
        cerrarFila();
    return filas;
}

// The header row apart from the data rows. Rows from a CSV are not padded, so one may be shorter
// or longer than the headers.
struct Hoja
{
    QStringList encabezados;
    QList<QStringList> filas;
};

// Shared by the preview and the imports, so both see the same rows and the same column positions
// for the same file.
Hoja hojaDe(const Solicitud &s)
{
    const test::ParteRecibida *archivo = s.parte(u"archivo"_s);
    if (!archivo || archivo->datos.isEmpty())
        throw ErrorDemo(422, u"No se recibió ningún archivo."_s);
    QList<QStringList> filas;
    // Either sign is enough. A workbook with another extension is still read as one, and a broken
    // file named .xlsx gets the Excel message below instead of being parsed as CSV text.
    if (archivo->nombreArchivo.value_or(QString()).toLower().endsWith(u".xlsx"_s) ||
        pareceXlsx(archivo->datos)) {
        auto hoja = leerPrimeraHoja(archivo->datos);
        if (!hoja)
            throw ErrorDemo(422, u"No se pudo leer el archivo de Excel. Revisa que sea un .xlsx "
                                 "válido o guárdalo como CSV."_s);
        filas = std::move(*hoja);
    } else {
        filas = leerCsv(textoDe(archivo->datos));
    }
    // Must come before takeFirst(), which needs a list that is not empty.
    if (filas.isEmpty())
        throw ErrorDemo(422, u"El archivo no tiene encabezados."_s);
    Hoja hoja;
    // Takes the headers out of the list, so index 0 of what remains is the first data row.
    hoja.encabezados = filas.takeFirst();
    // Rows whose cells are all blank, such as ",,,", are left out and do not count in total_filas
    // or appear as errors.
    for (const QStringList &fila : std::as_const(filas))
        if (std::any_of(fila.begin(), fila.end(), [](const QString &c) { return !c.trimmed().isEmpty(); }))
            hoja.filas << fila;
    return hoja;
}

// Goes through the headers from left to right and returns the first that matches the key or one of
// the other names. With "Clave" and "Código" both present, sku takes whichever stands further
// left.
std::optional<qsizetype> columnaDetectada(const Campo &campo, const QStringList &encabezados)
{
    for (qsizetype i = 0; i < encabezados.size(); ++i) {
        const QString h = clave(encabezados.at(i));
        if (h == QLatin1String(campo.campo) || campo.otrosNombres.contains(h))
            return i;
    }
    return std::nullopt;
}

Respuesta previsualizar(const Solicitud &s, const QList<Campo> &campos)
{
    const Hoja hoja = hojaDe(s);
    Json lista = Json::array();
    Json sinDetectar = Json::array();
    for (const Campo &campo : campos) {
        // A zero-based position, the same form in which Lector expects the mapping, so the client
        // can send it back unchanged. It is null when no header matched.
        const auto indice = columnaDetectada(campo, hoja.encabezados);
        lista.push_back(Json{{"campo", campo.campo},
                             {"etiqueta", campo.etiqueta},
                             {"obligatorio", campo.obligatorio},
                             {"columna_detectada_indice", indice ? Json(*indice) : Json(nullptr)}});
        if (campo.obligatorio && !indice)
            sinDetectar.push_back(campo.campo);
    }
    Json encabezados = Json::array();
    for (const QString &h : hoja.encabezados)
        encabezados.push_back(aStd(h));
    Json muestra = Json::array();
    // mid() returns what there is when the file has fewer than five rows, so no size check is
    // needed.
    for (const QStringList &fila : hoja.filas.mid(0, 5)) {
        Json celdas = Json::array();
        for (const QString &c : fila)
            celdas.push_back(aStd(c));
        muestra.push_back(celdas);
    }
    // total_filas counts the whole file's data rows, not the sample above.
    return Respuesta::json(Json{{"encabezados_archivo", encabezados},
                                {"campos", lista},
                                {"campos_obligatorios_sin_detectar", sinDetectar},
                                {"filas_muestra", muestra},
                                {"total_filas", hoja.filas.size()}});
}

// One data row read through the person's mapping.
class Lector
{
public:
    // The file is read first, then the mapping, and either can throw. The import functions build
    // the reader before opening their transaction, so these errors come before any write.
    Lector(const Solicitud &s, const QList<Campo> &campos) : _hoja(hojaDe(s))
    {
        // The part is a JSON object from field key to zero-based column, such as {"nombre": 0,
        // "precio_venta": 3}. Without it the mapping stays empty and the first required field is
        // reported as unassigned.
        const test::ParteRecibida *parte = s.parte(u"mapeo_manual"_s);
        Json mapeo = Json::object();
        if (parte) {
            // Turns a parsing failure into the same 422 as a mapping of the wrong type.
            try {
                mapeo = parsearJson(parte->datos);
            } catch (...) {
                throw ErrorDemo(422, u"El mapeo de columnas no es válido."_s);
            }
        }
        if (!mapeo.is_object())
            throw ErrorDemo(422, u"El mapeo de columnas no es válido."_s);
        // Walks the known fields rather than the mapping, so unknown keys in it are ignored.
        for (const Campo &campo : campos) {
            const auto it = mapeo.find(campo.campo);
            // A null or non-integer value counts as unassigned: an optional field is then read as
            // empty, a required one stops the import.
            if (it != mapeo.end() && it->is_number_integer())
                _columnas.insert(QString::fromLatin1(campo.campo), it->get<qsizetype>());
            else if (campo.obligatorio)
                throw ErrorDemo(422, u"Falta asignar la columna de \"%1\"."_s.arg(
                                         QString::fromUtf8(campo.etiqueta)));
        }
    }

    const QList<QStringList> &filas() const { return _hoja.filas; }

    // Returns the trimmed cell. An unassigned field, a row too short to reach the column and a
    // blank cell all give an empty string, so callers need one test.
    QString valor(const QStringList &fila, const char *campo) const
    {
        const qsizetype columna = _columnas.value(QString::fromLatin1(campo), -1);
        // QList::value() returns an empty string past the end of a short row, where at() would
        // fail.
        return columna >= 0 ? fila.value(columna).trimmed() : QString();
    }
    // For optional text: an empty cell is stored as JSON null instead of "".
    Json textoONulo(const QStringList &fila, const char *campo) const
    {
        const QString texto = valor(fila, campo);
        return texto.isEmpty() ? Json(nullptr) : Json(aStd(texto));
    }

private:
    Hoja _hoja;
    // Holds the assigned fields alone; a lookup of another key falls back to -1.
    QHash<QString, qsizetype> _columnas;
};

// Reads an amount as people type it: "$1,850.50" becomes 1850.5, with the comma taken as a
// thousands mark. Empty text or other letters give no value, which callers must tell apart from
// zero.
std::optional<double> numero(const QString &texto)
{
    QString limpio = texto;
    limpio.remove(u'$').remove(u',').remove(u' ');
    bool ok = false;
    const double valor = limpio.toDouble(&ok);
    return ok ? std::optional(valor) : std::nullopt;
}

// A stored text field, or NULL.
QVariant textoGuardado(const Json &datos, const char *campo)
{
    // The empty QVariant is bound as SQL NULL, so a product without SKU or barcode does not hold
    // an empty string in that column.
    const auto it = datos.find(campo);
    return it != datos.end() && it->is_string() ? QVariant(deStd(it->get<std::string>()))
                                                : QVariant();
}

// The outcome of an import. Each data row ends in exactly one of the three, so created, updated
// and errors add up to total_filas.
struct Cuenta
{
    qint64 creados = 0;
    qint64 actualizados = 0;
    Json errores = Json::array();

    // Only records the problem; the caller must go on to the next row itself. indice starts at 0,
    // so the first data row is reported as row 2.
    void error(qsizetype indice, const QString &motivo, const QString &nombre)
    {
        // Row 1 holds the headers.
        errores.push_back(Json{{"fila", indice + 2},
                               {"motivo", aStd(motivo)},
                               {"valor_nombre", nombre.isEmpty() ? Json(nullptr) : Json(aStd(nombre))}});
    }
};

Respuesta importarProductos(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    // Checked before the Lector is built, so a user without the role is turned away before the
    // file is parsed.
    if (usuario.rol != u"administrador"_s && usuario.rol != u"almacenista"_s)
        throw ErrorDemo(403, u"No tienes permiso para realizar esta acción."_s);
    const QString empresa = usuario.idEmpresa;
    const Lector lector(s, kCamposProductos);
    Cuenta cuenta;
    // The rows, their stock movements and the audit entry share one transaction.
    ctx.enTransaccion([&] {
        for (qsizetype i = 0; i < lector.filas().size(); ++i) {
            const QStringList &fila = lector.filas().at(i);
            const QString nombre = lector.valor(fila, "nombre");
            const auto venta = numero(lector.valor(fila, "precio_venta"));
            const QString compraTexto = lector.valor(fila, "precio_compra");
            // A blank cost counts as 0, while unreadable text gives no value and is refused below.
            const auto compra = compraTexto.isEmpty() ? std::optional(0.0) : numero(compraTexto);
            const QString stockTexto = lector.valor(fila, "stock_actual");
            bool stockOk = true;
            // Stock must be a plain whole number: "12.5" or "1,000" fails the conversion. A blank
            // cell leaves stockOk true, and stockTexto later tells it from a real 0.
            const qint64 stock = stockTexto.isEmpty() ? 0 : stockTexto.toLongLong(&stockOk);
            // The checks run before any write for the row, and the first that fails is the one
            // reported.
            if (nombre.isEmpty()) {
                cuenta.error(i, u"Falta el nombre"_s, {});
                continue;
            }
            if (!venta || *venta <= 0) {
                cuenta.error(i, u"Precio de venta inválido"_s, nombre);
                continue;
            }
            if (!compra || *compra < 0 || !stockOk || stock < 0) {
                // Cost and stock share this branch; when both are wrong the stock is the one
                // named.
                cuenta.error(i, !stockOk || stock < 0 ? u"Stock inválido"_s
                                                      : u"Precio de compra inválido"_s,
                             nombre);
                continue;
            }
            const QString sku = lector.valor(fila, "sku");
            const QString barras = lector.valor(fila, "codigo_barras");
            // Matches by barcode, SKU or exact name. The "<> ''" tests keep a row without a code
            // from matching a product stored with an empty one. Rows written earlier in this
            // transaction are found too, so a product repeated in the file is created once and
            // then updated.
            QSqlQuery existente = ctx.sql(
                u"SELECT id_producto, datos FROM productos WHERE id_empresa = ? AND "
                "((? <> '' AND codigo_barras = ?) OR (? <> '' AND sku = ?) OR nombre = ?) "
                "LIMIT 1"_s,
                {empresa, barras, barras, sku, sku, nombre});
            Json datos;
            QString id;
            const bool hay = existente.next();
            if (hay) {
                id = existente.value(0).toString();
                // Starts from the stored document, so fields the import does not handle, such as
                // the compatibilities, survive the update.
                datos = parsearJson(existente.value(1).toString().toUtf8());
            } else {
                id = u"prod-"_s + nuevoUuid();
                // A new product gets the fields that no column of the file provides, so its
                // document has a value for each of them.
                datos = Json{{"id_producto", aStd(id)},  {"numero_parte_oem", nullptr},
                             {"ubicacion_pasillo", nullptr}, {"ubicacion_anaquel", nullptr},
                             {"ubicacion_nivel", nullptr}, {"es_kit", false},
                             {"compatibilidades", Json::array()},
                             {"equivalencias", Json::array()},
                             {"componentes_kit", Json::array()}, {"observaciones", nullptr},
                             {"stock_minimo", 0},         {"clave_prod_serv", "25172504"},
                             {"clave_unidad", "H87"},     {"iva_exento", false}};
            }
            datos["nombre"] = aStd(nombre);
            // A blank or unassigned cell does not erase what an existing product has; a new one
            // gets null because the key is still missing.
            for (const char *campo : {"sku", "codigo_barras", "marca", "categoria"})
                if (!lector.valor(fila, campo).isEmpty() || !datos.contains(campo))
                    datos[campo] = lector.textoONulo(fila, campo);
            datos["precio_venta"] = *venta;
            // Follows the same rule for the cost: blank keeps the stored one, and a product
            // without any gets 0.
            if (!compraTexto.isEmpty() || !datos.contains("precio_compra"))
                datos["precio_compra"] = *compra;
            const QString serializado = QString::fromUtf8(serializarJson(datos));
            if (hay) {
                // SKU and barcode are taken from the merged document and not from the row, so the
                // columns agree with the JSON when the cell was blank.
                ctx.sql(u"UPDATE productos SET nombre = ?, sku = ?, codigo_barras = ?, datos = ? "
                        "WHERE id_producto = ?"_s,
                        {nombre, textoGuardado(datos, "sku"),
                         textoGuardado(datos, "codigo_barras"), serializado, id});
                // A blank stock cell leaves the quantity untouched; a written 0 sets it to zero.
                if (!stockTexto.isEmpty()) {
                    // Has to be read before the update below, or the difference would be zero.
                    // With 8 in stock and 5 in the file the movement is -3.
                    QSqlQuery antes = ctx.sql(
                        u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, {id});
                    const qint64 diferencia =
                        stock - (antes.next() ? antes.value(0).toLongLong() : 0);
                    ctx.sql(u"UPDATE productos SET stock_actual = ? WHERE id_producto = ?"_s,
                            {stock, id});
                    // An unchanged quantity leaves no movement.
                    if (diferencia != 0)
                        registrarMovimiento(ctx, Movimiento{empresa,
                                                            id,
                                                            usuario.idUsuario,
                                                            usuario.nombre,
                                                            u"ajuste"_s,
                                                            diferencia,
                                                            {},
                                                            u"Importación de productos"_s,
                                                            {}});
                }
                ++cuenta.actualizados;
            } else {
                ctx.sql(u"INSERT INTO productos (id_producto, id_empresa, nombre, sku, "
                        "codigo_barras, stock_actual, stock_minimo, datos) "
                        "VALUES (?,?,?,?,?,?,0,?)"_s,
                        {id, empresa, nombre, sku.isEmpty() ? QVariant() : QVariant(sku),
                         barras.isEmpty() ? QVariant() : QVariant(barras), stock, serializado});
                // A product that starts at zero has no opening entry to record.
                if (stock > 0)
                    registrarMovimiento(ctx, Movimiento{empresa,
                                                        id,
                                                        usuario.idUsuario,
                                                        usuario.nombre,
                                                        u"entrada"_s,
                                                        stock,
                                                        {},
                                                        u"Existencia inicial (importación)"_s,
                                                        {}});
                ++cuenta.creados;
            }
        }
        registrarAuditoria(ctx, usuario, u"producto.importado"_s,
                           u"%1 creados, %2 actualizados"_s.arg(cuenta.creados)
                               .arg(cuenta.actualizados));
    });
    // The product list cached for this company predates the import, so it is dropped once the
    // transaction has ended.
    ctx.olvidarCache(u"productos/"_s + empresa);
    return Respuesta::json(Json{{"total_filas", lector.filas().size()},
                                {"productos_creados", cuenta.creados},
                                {"productos_actualizados", cuenta.actualizados},
                                {"filas_con_error", cuenta.errores.size()},
                                {"errores", cuenta.errores}});
}

Respuesta importarClientes(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const QString empresa = usuario.idEmpresa;
    const Lector lector(s, kCamposClientes);
    Cuenta cuenta;
    // Follows the same pattern as the product import: check the row, look for a match, merge into
    // its document, write, and count.
    ctx.enTransaccion([&] {
        for (qsizetype i = 0; i < lector.filas().size(); ++i) {
            const QStringList &fila = lector.filas().at(i);
            const QString nombre = lector.valor(fila, "nombre");
            if (nombre.isEmpty()) {
                cuenta.error(i, u"Falta el nombre"_s, {});
                continue;
            }
            const QString email = lector.valor(fila, "email");
            // The email is optional, but one that is given must at least contain "@"; otherwise
            // the row is refused.
            if (!email.isEmpty() && !email.contains(u'@')) {
                cuenta.error(i, u"Correo electrónico inválido"_s, nombre);
                continue;
            }
            // The email is kept in the JSON alone, hence json_extract. A match by email under a
            // different name updates that customer and takes the name from the file. The "<> ''"
            // test stops rows without email from matching each other.
            QSqlQuery existente = ctx.sql(
                u"SELECT id_cliente, datos FROM clientes WHERE id_empresa = ? AND "
                "((? <> '' AND json_extract(datos, '$.email') = ?) OR nombre = ?) LIMIT 1"_s,
                {empresa, email, email, nombre});
            const bool hay = existente.next();
            const QString id = hay ? existente.value(0).toString() : u"cli-"_s + nuevoUuid();
            // An existing customer keeps the fields the file does not bring; a new one starts with
            // those that have no column in the list.
            Json datos = hay ? parsearJson(existente.value(1).toString().toUtf8())
                             : Json{{"id_cliente", aStd(id)},
                                    {"id_nivel_precio", nullptr},
                                    {"datos_informados_en", nullptr}};
            datos["nombre"] = aStd(nombre);
            // As with products, a blank cell keeps the stored value and becomes null just when the
            // key does not exist yet.
            for (const Campo &campo : kCamposClientes)
                if (!lector.valor(fila, campo.campo).isEmpty() || !datos.contains(campo.campo))
                    datos[campo.campo] = lector.textoONulo(fila, campo.campo);
            const QString serializado = QString::fromUtf8(serializarJson(datos));
            if (hay) {
                ctx.sql(u"UPDATE clientes SET nombre = ?, datos = ? WHERE id_cliente = ?"_s,
                        {nombre, serializado, id});
                ++cuenta.actualizados;
            } else {
                // Values go in by position, so a change in the columns of clientes must be
                // repeated here and in the seeding below.
                ctx.sql(u"INSERT INTO clientes VALUES (?,?,?,0,0,?)"_s,
                        {id, empresa, nombre, serializado});
                ++cuenta.creados;
            }
        }
    });
    return Respuesta::json(Json{{"total_filas", lector.filas().size()},
                                {"clientes_creados", cuenta.creados},
                                {"clientes_actualizados", cuenta.actualizados},
                                {"filas_con_error", cuenta.errores.size()},
                                {"errores", cuenta.errores}});
}

// Each accepted row opens a new account: a second upload of the same file doubles them.
Respuesta importarSaldos(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario,
                         bool porCobrar)
{
    exigirAdministrador(usuario);
    const QString empresa = usuario.idEmpresa;
    // Must be the key handed to camposSaldos, because valor() finds the party's column by it.
    const char *parte = porCobrar ? "cliente" : "proveedor";
    const QString tabla = porCobrar ? u"clientes"_s : u"proveedores"_s;
    const QString columna = porCobrar ? u"id_cliente"_s : u"id_proveedor"_s;
    const Lector lector(s, camposSaldos(parte, porCobrar ? "Cliente" : "Proveedor"));
    Cuenta cuenta;
    ctx.enTransaccion([&] {
        for (qsizetype i = 0; i < lector.filas().size(); ++i) {
            const QStringList &fila = lector.filas().at(i);
            const QString quien = lector.valor(fila, parte);
            // The column and table come from the two fixed pairs above and are spliced in, since
            // names cannot be bound. Name and email are compared in lower case, so "AUTOPARTES"
            // finds "Autopartes".
            QSqlQuery encontrado = ctx.sql(
                u"SELECT %1 FROM %2 WHERE id_empresa = ? AND (lower(nombre) = lower(?) OR "
                "lower(json_extract(datos, '$.email')) = lower(?)) LIMIT 1"_s.arg(columna, tabla),
                {empresa, quien, quien});
            // The party must exist already: a balance does not create customers or suppliers. The
            // empty test comes first, so a blank cell is an error whatever the query found.
            if (quien.isEmpty() || !encontrado.next()) {
                cuenta.error(i, porCobrar ? u"Cliente no encontrado"_s
                                          : u"Proveedor no encontrado"_s,
                             quien);
                continue;
            }
            const auto monto = numero(lector.valor(fila, "monto"));
            if (!monto || *monto <= 0) {
                cuenta.error(i, u"Monto inválido"_s, quien);
                continue;
            }
            const QString diasTexto = lector.valor(fila, "dias_credito");
            bool diasOk = true;
            // Blank means 30 days. A written 0 is accepted and makes the account due at the moment
            // of the import.
            const qint64 dias = diasTexto.isEmpty() ? 30 : diasTexto.toLongLong(&diasOk);
            if (!diasOk || dias < 0) {
                cuenta.error(i, u"Días de crédito inválidos"_s, quien);
                continue;
            }
            const QString concepto = lector.valor(fila, "concepto");
            const QDateTime ahora = QDateTime::currentDateTimeUtc();
            // Values go in by position and must follow the table's column order. The due date is
            // the import moment plus the credit days, a blank concept becomes "Saldo inicial", and
            // blank notes are stored as NULL.
            ctx.sql(u"INSERT INTO cuentas_saldo VALUES (?,?,?,?,NULL,?,?,?,?,?,0)"_s,
                    {QString(QLatin1String(porCobrar ? "cxc-" : "cxp-") + nuevoUuid()),
                     porCobrar ? u"cxc"_s : u"cxp"_s, empresa, encontrado.value(0).toString(),
                     concepto.isEmpty() ? u"Saldo inicial"_s : concepto, *monto,
                     ahora.toString(Qt::ISODate), ahora.addDays(dias).toString(Qt::ISODate),
                     lector.valor(fila, "notas").isEmpty() ? QVariant()
                                                           : QVariant(lector.valor(fila, "notas"))});
            ++cuenta.creados;
        }
        // Written inside the transaction, with the count of accounts the loop has just created.
        registrarAuditoria(ctx, usuario,
                           porCobrar ? u"cxc.saldos_importados"_s : u"cxp.saldos_importados"_s,
                           u"%1 cuentas creadas"_s.arg(cuenta.creados));
    });
    return Respuesta::json(Json{{"total_filas", lector.filas().size()},
                                {"cuentas_creadas", cuenta.creados},
                                {"filas_con_error", cuenta.errores.size()},
                                {"errores", cuenta.errores}});
}

// This module writes to tables that it does not create, yet its entry below takes a function for
// them, so this one does nothing.
void sinTablas(ContextoDemo &) {}

// The parties the balance templates name, so a downloaded template imports as it stands.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // The id and the name appear both in the JSON and in the columns of the insert below, and the
    // two must agree: importarSaldos matches the name column but the email inside the JSON.
    const Json cliente{{"id_cliente", "cli-mecanica-ejemplo"},
                       {"nombre", "Mecánica Ejemplo"},
                       {"telefono", "5512345678"},
                       {"email", "contacto@mecanicaejemplo.mx"},
                       {"direccion", "Av. Insurgentes 123"},
                       {"ciudad", "CDMX"},
                       {"estado", "CDMX"},
                       {"codigo_postal", "03100"},
                       {"id_nivel_precio", nullptr},
                       {"datos_informados_en", nullptr}};
    ctx.sql(u"INSERT INTO clientes VALUES (?,?,?,0,0,?)"_s,
            {u"cli-mecanica-ejemplo"_s, empresa, u"Mecánica Ejemplo"_s,
             QString::fromUtf8(serializarJson(cliente))});
    // Gives the supplier balances a party to match, as the customer above does for the receivable
    // ones.
    const Json proveedor{{"id_proveedor", "prov-autopartes-ejemplo"},
                         {"nombre", "Autopartes Ejemplo"},
                         {"telefono", "5544332211"},
                         {"email", "ventas@autopartesejemplo.mx"}};
    ctx.sql(u"INSERT INTO proveedores VALUES (?,?,?,?)"_s,
            {u"prov-autopartes-ejemplo"_s, empresa, u"Autopartes Ejemplo"_s,
             QString::fromUtf8(serializarJson(proveedor))});
}

void registrar(ContextoDemo &ctx)
{
    // Segment 1 of these paths is the company. Each handler calls this first, so a request for
    // another company is checked before its file is read. It captures nothing and is copied into
    // the handlers.
    const auto empresaDe = [](const Solicitud &s, const UsuarioDemo &usuario) {
        exigirEmpresa(usuario, segmentoRuta(s, 1));
    };
    // Takes no ctx because the preview touches no stored data. The "$" at the end of each pattern
    // keeps "/importar" and "/importar/previsualizar" apart.
    ctx.protegida("POST", Ruta::regex(u"^/productos/[^/]+/importar/previsualizar$"_s),
                  [empresaDe](const Solicitud &s, const UsuarioDemo &usuario) {
                      empresaDe(s, usuario);
                      return previsualizar(s, kCamposProductos);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/productos/[^/]+/importar$"_s),
                  [&ctx, empresaDe](const Solicitud &s, const UsuarioDemo &usuario) {
                      empresaDe(s, usuario);
                      return importarProductos(ctx, s, usuario);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/clientes/[^/]+/importar/previsualizar$"_s),
                  [empresaDe](const Solicitud &s, const UsuarioDemo &usuario) {
                      empresaDe(s, usuario);
                      return previsualizar(s, kCamposClientes);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/clientes/[^/]+/importar$"_s),
                  [&ctx, empresaDe](const Solicitud &s, const UsuarioDemo &usuario) {
                      empresaDe(s, usuario);
                      return importarClientes(ctx, s, usuario);
                  });
    // Registers four routes, a preview and an import for each kind of balance: cxc for customers
    // and cxp for suppliers.
    for (const bool porCobrar : {true, false}) {
        const QString base = porCobrar ? u"^/cxc/[^/]+/importar-saldos"_s
                                       : u"^/cxp/[^/]+/importar-saldos"_s;
        const QList<Campo> campos = porCobrar ? camposSaldos("cliente", "Cliente")
                                              : camposSaldos("proveedor", "Proveedor");
        // campos is captured by value because the handler runs long after this loop's variables
        // are gone; a reference would dangle. The same holds for porCobrar in the import route.
        ctx.protegida("POST", Ruta::regex(base + u"/previsualizar$"_s),
                      [empresaDe, campos](const Solicitud &s, const UsuarioDemo &usuario) {
                          empresaDe(s, usuario);
                          // The preview asks for an administrator here, since previsualizar does
                          // not know the user; importarSaldos makes the same check itself.
                          exigirAdministrador(usuario);
                          return previsualizar(s, campos);
                      });
        ctx.protegida("POST", Ruta::regex(base + u"$"_s),
                      [&ctx, empresaDe, porCobrar](const Solicitud &s,
                                                   const UsuarioDemo &usuario) {
                          empresaDe(s, usuario);
                          return importarSaldos(ctx, s, usuario, porCobrar);
                      });
    }
}

// sembrar inserts into clientes and proveedores, so their tables must exist by the time it runs.
const AltaModulo alta{ModuloDemo{"importacion", 56, sinTablas, sembrar, registrar}};

} // namespace rutas_importacion

} // namespace tvx::demo
