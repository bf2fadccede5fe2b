/*
 * Reads a workbook back through two independent programs and turns both results into the same
 * LibroLeido. One path runs a Python script that prints JSON; the other has LibreOffice convert
 * the book to flat XML, which is then parsed here. Both save the bytes to a temporary folder first
 * and read the cells of the first sheet, with trailing empty cells removed. `valido` is set only
 * at the very end, so any earlier return leaves a result that must not be used as a workbook.
 */
#include "herramientas_xlsx.h"

#include "core/utils/json.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

namespace tvx::test {

namespace {

// The printed keys and "tipo" names must match what leerConOpenpyxl and tipoDe look for. Booleans
// are tested before integers because Python's bool is a kind of int. Besides the cells, the script
// scans the raw sheet XML: `<c r="B2" s="3" t="s">` adds "s" to "tipos", and `<c r="C2">` adds an
// empty string. The pattern expects the attributes in the order r, s, t.
const char *const kLectorOpenpyxl = R"PY(
import json, re, sys, zipfile
import openpyxl
from openpyxl.utils.escape import unescape

libro = openpyxl.load_workbook(sys.argv[1])
hoja = libro.worksheets[0]
filas = []
for fila in hoja.iter_rows(min_row=1, max_row=hoja.max_row):
    celdas = []
    for c in fila:
        v = c.value
        if v is None:
            celdas.append({"tipo": "vacia"})
        elif c.data_type == "f":
            celdas.append({"tipo": "formula", "valor": str(v)})
        elif isinstance(v, bool):
            celdas.append({"tipo": "otro", "valor": str(v)})
        elif isinstance(v, int):
            celdas.append({"tipo": "entero", "valor": repr(v)})
        elif isinstance(v, float):
            celdas.append({"tipo": "decimal", "valor": repr(v)})
        elif isinstance(v, str):
            # "_x000D_" and the like stand for control characters, as spreadsheet programs read them.
            celdas.append({"tipo": "texto", "valor": unescape(v)})
        else:
            celdas.append({"tipo": "otro", "valor": str(v)})
    while celdas and celdas[-1]["tipo"] == "vacia":
        celdas.pop()
    filas.append(celdas)

with zipfile.ZipFile(sys.argv[1]) as z:
    xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
tipos = [m.group(1) or "" for m in re.finditer(r'<c r="[A-Z]+\d+"(?: s="\d+")?(?: t="(\w+)")?', xml)]
formulas = len(re.findall(r"<f[ >]", xml))
print(json.dumps({"hojas": libro.sheetnames, "filas": filas, "tipos": tipos,
                  "formulas": formulas}))
)PY";

// Debian's own interpreter: it is the one python3-openpyxl installs into.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The workbook as "libro.xlsx" in the folder; its path, or empty with the error noted.
QString escribirLibro(const QTemporaryDir &dir, const QByteArray &xlsx, LibroLeido &libro)
{
    // The base name matters to leerConLibreOffice, which looks for "libro.fods" after the
    // conversion. The caller must keep `dir` alive while it uses the path.
    const QString ruta = dir.filePath(QStringLiteral("libro.xlsx"));
    QFile archivo(ruta);
    // Returning destroys `archivo`, which flushes and closes it before another program opens the
    // path.
    if (archivo.open(QIODevice::WriteOnly) && archivo.write(xlsx) == xlsx.size())
        return ruta;
    libro.error = QStringLiteral("no se pudo escribir el libro: ") + archivo.errorString();
    return QString();
}

// The script's "otro", used for booleans and dates among others, also ends as vacia; such a cell
// still gets its text from leerConOpenpyxl.
CeldaLeida::Tipo tipoDe(const std::string &nombre)
{
    if (nombre == "texto")
        return CeldaLeida::Tipo::texto;
    if (nombre == "entero")
        return CeldaLeida::Tipo::entero;
    if (nombre == "decimal")
        return CeldaLeida::Tipo::decimal;
    if (nombre == "formula")
        return CeldaLeida::Tipo::formula;
    return CeldaLeida::Tipo::vacia;
}

// The text of the cell the reader stands on: its paragraphs, with their encoded spaces, tabs and
// line breaks, and nothing of the indentation between elements.
QString textoDeCelda(QXmlStreamReader &xml)
{
    QString texto;
    int parrafos = 0;
    bool primero = true;
    // Depth starts at 1 for the cell already open and reaches 0 at its end tag, so the reader is
    // left there and the caller goes on with the next element. Paragraphs "a" and "b" give "a\nb".
    for (int profundidad = 1; profundidad > 0 && !xml.atEnd();) {
        xml.readNext();
        const auto nombre = xml.name();
        if (xml.isStartElement()) {
            ++profundidad;
            if (nombre == QLatin1String("p")) {
                if (!primero)
                    texto += u'\n';
                primero = false;
                ++parrafos;
            } else if (nombre == QLatin1String("s")) {
                // The element stands for a run of spaces: text:c="3" gives three, and no attribute
                // gives one.
                const auto c = xml.attributes().value(QStringLiteral("text:c"));
                texto += QString(c.isEmpty() ? 1 : c.toInt(), u' ');
            } else if (nombre == QLatin1String("tab")) {
                texto += u'\t';
            } else if (nombre == QLatin1String("line-break")) {
                texto += u'\n';
            }
        } else if (xml.isEndElement()) {
            --profundidad;
            // Characters count only while a paragraph is open, which keeps out the indentation.
            if (nombre == QLatin1String("p"))
                --parrafos;
        } else if (xml.isCharacters() && parrafos > 0) {
            texto += xml.text();
        }
    }
    return texto;
}

} // namespace

LibroLeido leerConOpenpyxl(const QByteArray &xlsx)
{
    LibroLeido libro;
    QTemporaryDir dir;
    const QString ruta = escribirLibro(dir, xlsx, libro);
    if (ruta.isEmpty())
        return libro;
    QProcess proceso;
    proceso.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kLectorOpenpyxl), ruta});
    // When the interpreter cannot start, standard error is empty and so is `error`; `valido` is
    // what tells failure.
    if (!proceso.waitForFinished(120000) || proceso.exitCode() != 0) {
        libro.error = QString::fromUtf8(proceso.readAllStandardError());
        return libro;
    }
    const Json salida = parsearJson(proceso.readAllStandardOutput());
    for (const Json &h : salida.at("hojas"))
        libro.hojas.append(QString::fromStdString(h.get<std::string>()));
    for (const Json &fila : salida.at("filas")) {
        QList<CeldaLeida> celdas;
        for (const Json &c : fila) {
            CeldaLeida celda;
            celda.tipo = tipoDe(c.at("tipo").get<std::string>());
            if (c.contains("valor")) {
                celda.texto = QString::fromStdString(c.at("valor").get<std::string>());
                // `texto` keeps every digit, while `numero` is a double and rounds integers beyond
                // 2^53 that it cannot hold exactly.
                if (celda.tipo == CeldaLeida::Tipo::entero || celda.tipo == CeldaLeida::Tipo::decimal)
                    celda.numero = celda.texto.toDouble();
            }
            celdas.append(celda);
        }
        libro.filas.append(celdas);
    }
    for (const Json &t : salida.at("tipos"))
        libro.tiposXml.append(QString::fromStdString(t.get<std::string>()));
    libro.formulasXml = salida.at("formulas").get<int>();
    libro.valido = true;
    return libro;
}

bool hayLibreOffice()
{
    // Looks up the same program name that leerConLibreOffice starts, so a test can ask here first.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

LibroLeido leerConLibreOffice(const QByteArray &xlsx)
{
    LibroLeido libro;
    QTemporaryDir dir;
    const QString ruta = escribirLibro(dir, xlsx, libro);
    if (ruta.isEmpty())
        return libro;
    // A profile of its own, so parallel runs and the user's own LibreOffice never meet.
    const QString perfil = QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString();
    QProcess proceso;
    // With both channels merged, the readAll below picks up messages from either one.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + perfil, QStringLiteral("--headless"),
                   QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                   QStringLiteral("fods"), QStringLiteral("--outdir"), dir.path(), ruta});
    const QString convertido = dir.filePath(QStringLiteral("libro.fods"));
    // The converted file decides success, not the exit code, which is not looked at.
    if (!proceso.waitForFinished(180000) || !QFile::exists(convertido)) {
        libro.error = QString::fromUtf8(proceso.readAll());
        return libro;
    }
    QFile archivo(convertido);
    if (!archivo.open(QIODevice::ReadOnly)) {
        libro.error = archivo.errorString();
        return libro;
    }

    QXmlStreamReader xml(&archivo);
    // Counts the sheets begun so far. Rows and cells are read only while it is 1, so later sheets
    // add just their names.
    int tablas = 0;
    QList<CeldaLeida> fila;
    int repetirFila = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto nombre = xml.name();
        // The name comes without its prefix, so the namespace is checked as well.
        if (xml.isStartElement() && nombre == QLatin1String("table") &&
            xml.namespaceUri().contains(QLatin1String("table"))) {
            libro.hojas.append(xml.attributes().value(QStringLiteral("table:name")).toString());
            ++tablas;
        } else if (tablas != 1) {
            continue;
        } else if (xml.isStartElement() && nombre == QLatin1String("table-row")) {
            fila.clear();
            const auto r = xml.attributes().value(QStringLiteral("table:number-rows-repeated"));
            // Read at the row's start tag but used at its end tag, once the cells are gathered.
            repetirFila = r.isEmpty() ? 1 : r.toInt();
        } else if (xml.isEndElement() && nombre == QLatin1String("table-row")) {
            // The Python script trims rows in the same way, so both readers give rows of equal
            // length for the same content.
            while (!fila.isEmpty() && fila.last().tipo == CeldaLeida::Tipo::vacia)
                fila.removeLast();
            // The sheet ends with one huge repeated empty row; stop the copies there.
            for (int i = 0; i < qMin(repetirFila, 8); ++i)
                libro.filas.append(fila);
        } else if (xml.isStartElement() && nombre == QLatin1String("table-cell")) {
            const auto a = xml.attributes();
            const auto repetir = a.value(QStringLiteral("table:number-columns-repeated"));
            const QString tipo = a.value(QStringLiteral("office:value-type")).toString();
            CeldaLeida celda;
            // Tested first because a formula cell also carries the value type of its result and
            // would otherwise be read as a plain number or text.
            if (a.hasAttribute(QStringLiteral("table:formula"))) {
                celda.tipo = CeldaLeida::Tipo::formula;
                celda.texto = a.value(QStringLiteral("table:formula")).toString();
            } else if (tipo == QLatin1String("float")) {
                // Whole numbers land here too: this reader never gives entero, unlike the openpyxl
                // one.
                celda.tipo = CeldaLeida::Tipo::decimal;
                celda.numero = a.value(QStringLiteral("office:value")).toDouble();
                celda.texto = a.value(QStringLiteral("office:value")).toString();
            } else if (tipo == QLatin1String("string")) {
                celda.tipo = CeldaLeida::Tipo::texto;
                // This moves the reader to the cell's end tag, so the attributes had to be taken
                // beforehand.
                celda.texto = textoDeCelda(xml);
            }
            // The cap keeps the padding up to the sheet's last column small: an empty cell
            // repeated 16381 times adds 64 cells, which the end of the row removes.
            const int veces = repetir.isEmpty() ? 1 : qMin(repetir.toInt(), 64);
            for (int i = 0; i < veces; ++i)
                fila.append(celda);
        }
    }
    // The copies of the trailing empty rows are no content.
    while (!libro.filas.isEmpty() && libro.filas.last().isEmpty())
        libro.filas.removeLast();
    // The loop also stops on malformed XML, since atEnd is true after an error; `filas` may then
    // hold only part of the sheet.
    if (xml.hasError()) {
        libro.error = xml.errorString();
        return libro;
    }
    libro.valido = true;
    return libro;
}

} // namespace tvx::test
