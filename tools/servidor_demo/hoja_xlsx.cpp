/*
 * Reads the first sheet of an XLSX archive held in memory and returns its cells as text. The
 * workbook part and its relationships give the sheet's path, the shared strings are loaded into a
 * list, and then the sheet's XML is walked once, cell by cell, filling rows as references ask for
 * them. A bad reference, an unknown shared string, broken sheet XML or an exceeded limit gives no
 * result at all, so a caller never gets part of a sheet.
 */
#include "hoja_xlsx.h"

#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace hoja_xlsx {

// A part larger than this is refused rather than inflated: an upload may be a zip bomb.
constexpr zip_uint64_t kMaximoParte = 64 * 1024 * 1024;
// Far beyond any sheet a store imports; a cell reference past it is refused, not allocated.
constexpr qsizetype kMaximoColumnas = 16384;
constexpr qsizetype kMaximoFilas = 1048576;
// Cells held, counting the empty ones a far reference fills in before it.
constexpr qsizetype kMaximoCeldas = 4 * 1024 * 1024;

// Discarding closes the archive without writing anything back and also releases the source it was
// opened from.
struct CerrarZip
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, CerrarZip>;

// Reads one whole part into memory. None when it is absent, has no known size, is over the limit
// or cannot be read to its end; an empty part is still a result, with no bytes.
std::optional<QByteArray> leerParte(zip_t *zip, const QString &nombre)
{
    zip_stat_t info;
    zip_stat_init(&info);
    const QByteArray ruta = nombre.toUtf8();
    // libzip fills in only the fields flagged in `valid`, so the flag is tested before the size.
    // That size is the inflated one, and it is checked before the buffer is allocated.
    if (zip_stat(zip, ruta.constData(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
        info.size > kMaximoParte)
        return std::nullopt;
    zip_file_t *archivo = zip_fopen(zip, ruta.constData(), 0);
    if (!archivo)
        return std::nullopt;
    QByteArray datos(qsizetype(info.size), Qt::Uninitialized);
    const zip_int64_t leidos = zip_fread(archivo, datos.data(), info.size);
    zip_fclose(archivo);
    // The buffer starts uninitialized, so a short read would leave garbage at its end.
    if (leidos < 0 || zip_uint64_t(leidos) != info.size)
        return std::nullopt;
    return datos;
}

// "worksheets/sheet1.xml" is relative to "xl/"; "/xl/worksheets/sheet1.xml" to the archive.
QString rutaDeDestino(const QString &destino)
{
    return destino.startsWith(u'/') ? destino.mid(1) : u"xl/"_s + destino;
}

// The part of the workbook's first sheet, by its relationship; the usual name when unsaid.
QString rutaPrimeraHoja(zip_t *zip)
{
    const QString porDefecto = u"xl/worksheets/sheet1.xml"_s;
    const auto libro = leerParte(zip, u"xl/workbook.xml"_s);
    const auto relaciones = leerParte(zip, u"xl/_rels/workbook.xml.rels"_s);
    if (!libro || !relaciones)
        return porDefecto;
    QString id;
    // name() leaves out the namespace prefix, so "r:id" matches here while "sheetId" does not. The
    // loop stops at the first sheet that has an id.
    for (QXmlStreamReader xml(*libro); !xml.atEnd() && id.isEmpty();)
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet"_s)
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == u"id"_s)
                    id = a.value().toString();
    for (QXmlStreamReader xml(*relaciones); !xml.atEnd();)
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"_s &&
            xml.attributes().value(u"Id"_s) == id)
            return rutaDeDestino(xml.attributes().value(u"Target"_s).toString());
    return porDefecto;
}

// The text of every <t> inside the current element, up to its end; phonetic runs are left out.
QString textoHastaFin(QXmlStreamReader &xml)
{
    QString texto;
    // The reader must already stand on the element's start tag, which is the 1 counted here.
    // readElementText consumes the end tag of each <t>, so those never change the depth. In
    // <si><t>A</t><rPh><t>x</t></rPh></si> the depth goes 1, 2, 1, 0 and the result is "A".
    int profundidad = 1;
    int fonetica = 0;
    while (profundidad > 0 && !xml.atEnd()) {
        const auto ficha = xml.readNext();
        if (ficha == QXmlStreamReader::StartElement && xml.name() == u"t"_s) {
            const QString parte = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (fonetica == 0)
                texto += parte;
        } else if (ficha == QXmlStreamReader::StartElement) {
            ++profundidad;
            fonetica += xml.name() == u"rPh"_s;
        } else if (ficha == QXmlStreamReader::EndElement) {
            --profundidad;
            fonetica -= xml.name() == u"rPh"_s;
        }
    }
    return texto;
}

// Cells point at these by position, so each <si> adds one entry even when its text is empty.
// Without the part the list is empty, and a sheet of numbers and inline strings still reads.
QStringList cadenasCompartidas(zip_t *zip)
{
    QStringList cadenas;
    const auto datos = leerParte(zip, u"xl/sharedStrings.xml"_s);
    if (!datos)
        return cadenas;
    for (QXmlStreamReader xml(*datos); !xml.atEnd();)
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si"_s)
            cadenas << textoHastaFin(xml);
    return cadenas;
}

// "C12" → column 2 (from 0); -1 when the reference has no letters or runs past the sheet.
qsizetype columnaDe(QStringView referencia)
{
    qsizetype columna = 0;
    qsizetype letras = 0;
    for (const QChar c : referencia) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Base 26 with digits from 1 to 26: "AB" is 1 * 26 + 2 = 28, returned as 27. The last
        // column allowed, "XFD", is 16384, returned as 16383.
        columna = columna * 26 + (u - u'A' + 1);
        if (++letras > 3)
            return -1;
    }
    return letras == 0 || columna > kMaximoColumnas ? -1 : columna - 1;
}

// A number as a person typed it: "500", not "500.0" nor "0.30000000000000004".
QString numeroLegible(const QString &crudo)
{
    bool ok = false;
    const double valor = crudo.toDouble(&ok);
    // Fifteen significant digits drop the noise of binary fractions; text that is no number comes
    // back unchanged.
    return ok ? QString::number(valor, 'g', 15) : crudo;
}

} // namespace hoja_xlsx

bool pareceXlsx(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

std::optional<QList<QStringList>> leerPrimeraHoja(const QByteArray &bytes)
{
    using namespace hoja_xlsx;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so `bytes` must outlive
    // the archive, as it does within this call.
    zip_source_t *fuente =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!fuente) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    Zip zip(zip_open_from_source(fuente, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        // Only a successful open takes over the source; after a failed one it still has to be
        // freed here.
        zip_source_free(fuente);
        return std::nullopt;
    }
    const auto hoja = leerParte(zip.get(), rutaPrimeraHoja(zip.get()));
    if (!hoja)
        return std::nullopt;
    const QStringList compartidas = cadenasCompartidas(zip.get());

    // Keyed by row index, so rows come out from top to bottom whatever their order in the XML, and
    // a gap between row numbers takes no memory.
    QMap<qsizetype, QStringList> filas;
    qsizetype filaActual = -1;
    qsizetype celdas = 0;
    QXmlStreamReader xml(*hoja);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row"_s) {
            bool ok = false;
            const qsizetype r = xml.attributes().value(u"r"_s).toLongLong(&ok);
            // Row numbers start at 1 in the sheet and at 0 here. A row without a usable number
            // follows the previous one; the first such row gets -1 + 1 = 0.
            filaActual = ok && r >= 1 ? r - 1 : filaActual + 1;
            if (filaActual >= kMaximoFilas)
                return std::nullopt;
            continue;
        }
        if (xml.name() != u"c"_s || filaActual < 0)
            continue;
        const QString tipo = xml.attributes().value(u"t"_s).toString();
        const QString referencia = xml.attributes().value(u"r"_s).toString();
        QStringList &fila = filas[filaActual];
        // A cell without a reference goes right after the last one held in its row.
        const qsizetype columna = referencia.isEmpty() ? fila.size() : columnaDe(referencia);
        if (columna < 0)
            return std::nullopt;
        QString valor;
        QString texto;
        // Reads up to the cell's end tag. <v> and <is> are consumed whole by their readers, so the
        // depth counts only other children, such as a formula.
        for (int profundidad = 1; profundidad > 0 && !xml.atEnd();) {
            const auto ficha = xml.readNext();
            if (ficha == QXmlStreamReader::EndElement) {
                --profundidad;
            } else if (ficha == QXmlStreamReader::StartElement) {
                if (xml.name() == u"v"_s)
                    valor = xml.readElementText();
                else if (xml.name() == u"is"_s)
                    texto = textoHastaFin(xml);
                else
                    ++profundidad;
            }
        }
        QString celda;
        if (valor.isEmpty() && texto.isEmpty()) {
            // A formatted cell without a value.
        } else if (tipo == u"s"_s) {
            bool ok = false;
            const qsizetype i = valor.toLongLong(&ok);
            if (!ok || i < 0 || i >= compartidas.size())
                return std::nullopt;
            celda = compartidas.at(i);
        } else if (tipo == u"inlineStr"_s) {
            celda = texto;
        } else if (tipo == u"str"_s || tipo == u"e"_s) {
            celda = valor;
        } else if (tipo == u"b"_s) {
            celda = valor == u"1"_s ? u"VERDADERO"_s : u"FALSO"_s;
        } else {
            celda = numeroLegible(valor);
        }
        // Counted before the row grows: with 2 cells held, a reference to column index 5 adds 5 +
        // 1 - 2 = 4. A column already present adds none, and its text is replaced below.
        celdas += std::max<qsizetype>(0, columna + 1 - fila.size());
        if (celdas > kMaximoCeldas)
            return std::nullopt;
        while (fila.size() <= columna)
            fila << QString();
        fila[columna] = celda;
    }
    // The loop also ends on malformed or truncated XML, so this check is what tells that from a
    // finished sheet.
    if (xml.hasError())
        return std::nullopt;

    // Blank rows are left out, as the CSV reader leaves out blank lines.
    return filas.values();
}

} // namespace tvx::demo
