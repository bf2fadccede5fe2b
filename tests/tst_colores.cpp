// The theme is the only source of colour: outside its files the app names no colour and gives no
// widget a style sheet of its own (see docs/arquitectura.md).
#include "fuentes_app.h"
#include "registro_pruebas.h"

#include <QRegularExpression>
#include <QtTest>

using tvx::test::FuenteApp;
using tvx::test::fuentesDeLaApp;

namespace {

// Relative to app/.
const QStringList kArchivosTema = {QStringLiteral("core/utils/colores.h"),
                                   QStringLiteral("core/widgets/tema.h"),
                                   QStringLiteral("core/widgets/tema.cpp")};

// Where a colour is data rather than look: paper prints black on white whatever the theme, and a
// QR code needs its white margin to be read. A path prefix and, when given, the line's text.
struct ColorPermitido
{
    // Matched with startsWith, so it can be a folder or one full file path.
    QString ruta;
    // Left empty, it excuses every line under ruta; otherwise the line must contain this exact
    // text, spacing included.
    QString fragmento;
};
const QList<ColorPermitido> kColoresPermitidos = {
    {QStringLiteral("core/printing/"), {}},
    {QStringLiteral("pages/cuenta/dialogo_activar_2fa.cpp"),
     QStringLiteral("lienzo.fill(Qt::white)")},
};

// The pattern is built on the first call and shared by every line checked afterwards.
const QRegularExpression &literalDeColor()
{
    // A # counts only after a quote or whitespace and with exactly 3, 6 or 8 hex digits, so "#fff"
    // matches but "#chipCod" and "/#abc" do not. A bare 0x number needs exactly 8 digits; the
    // shorter 0x22C55E is caught by the QColor alternative, which wants a digit, sign, dot or
    // string right after the parenthesis. QColor(colores::tarjeta) starts with a letter there and
    // passes, as does Qt::transparent, which the name list omits.
    static const QRegularExpression patron(QStringLiteral(
        R"((?:"|\s)#[0-9A-Fa-f]{3}(?:[0-9A-Fa-f]{3}(?:[0-9A-Fa-f]{2})?)?\b)"
        R"(|\b0x[0-9A-Fa-f]{8}\b)"
        R"(|\bQColor(?:::fromRgbF?|::fromRgba|::fromHsvF?|::fromHslF?|::fromString)?\s*\()"
        R"(\s*(?:[-\d.]|u?"|QStringLiteral|QLatin1))"
        R"(|\bQt::(?:white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray)"
        R"(|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b)"
        R"(|\bQColorConstants::)"));
    return patron;
}

// Excuses the whole line, not one colour in it, and has no say over style sheets.
bool colorPermitido(const QString &archivo, const QString &linea)
{
    for (const ColorPermitido &p : kColoresPermitidos)
        if (archivo.startsWith(p.ruta) && (p.fragmento.isEmpty() || linea.contains(p.fragmento)))
            return true;
    return false;
}

// "archivo:línea: texto" for every colour literal or style sheet of `texto` outside the theme.
QStringList coloresFueraDelTema(const QString &archivo, const QString &texto)
{
    static const QRegularExpression comentario(QStringLiteral(R"((^|\s)//.*$)"));
    static const QRegularExpression hoja(QStringLiteral(R"(\bsetStyleSheet\s*\()"));
    QStringList malas;
    // Theme files are matched by exact path and skip both checks, colours and style sheets.
    if (kArchivosTema.contains(archivo))
        return malas;
    const QStringList lineas = texto.split(u'\n');
    for (int i = 0; i < lineas.size(); ++i) {
        // Works on a copy, because remove edits in place and the untouched line is still needed
        // for the exemption and the report.
        const QString codigo = QString(lineas[i]).remove(comentario);
        const bool color = codigo.contains(literalDeColor()) && !colorPermitido(archivo, lineas[i]);
        // A line is reported once however many colours it holds. Its text is the last argument, so
        // a percent marker inside it is not taken for a placeholder.
        if (color || codigo.contains(hoja))
            malas << QStringLiteral("%1:%2: %3").arg(archivo).arg(i + 1).arg(lineas[i].trimmed());
    }
    return malas;
}

} // namespace

class TstColores : public QObject
{
    Q_OBJECT
private slots:
    // The check itself, on made-up lines.
    void deteccion_data()
    {
        // Qt Test runs deteccion once per row; these column names must match the ones it fetches.
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("malas");
        const QString pagina = QStringLiteral("pages/x/p.cpp");
        QTest::newRow("argb") << pagina << "QColor(0xFFEF4444)" << 1;
        QTest::newRow("rgb sin alfa") << pagina << "return QColor(0x22C55E);" << 1;
        QTest::newRow("en una tabla") << pagina << "{u\"abierta\"_s, 0xFF38BDF8}," << 1;
        QTest::newRow("componentes") << pagina << "p.fillRect(r, QColor(0, 0, 0, 138));" << 1;
        QTest::newRow("fromRgb") << pagina << "QColor::fromRgb(12, 34, 56)" << 1;
        QTest::newRow("nombre") << pagina << "QColor(u\"white\"_s)" << 1;
        QTest::newRow("hex en texto") << pagina << "u\"color: #1F1300;\"_s" << 1;
        QTest::newRow("hex corto") << pagina << "u\"#fff\"_s" << 1;
        QTest::newRow("de Qt") << pagina << "p.setPen(Qt::white);" << 1;
        QTest::newRow("hoja propia") << pagina << "w->setStyleSheet(hoja);" << 1;
        QTest::newRow("dos líneas") << pagina << "Qt::black\nQt::darkRed" << 2;
        QTest::newRow("rol del tema")
            << pagina << "darAspecto(w, {.fondo = QColor(colores::tarjeta)});" << 0;
        QTest::newRow("fromRgba de un rol")
            << pagina << "QColor::fromRgba(colores::veloModal)" << 0;
        QTest::newRow("transparente") << pagina << "pixmap.fill(Qt::transparent);" << 0;
        QTest::newRow("selector") << pagina << "u\"#chipCod\"_s" << 0;
        QTest::newRow("comentario") << pagina << "x = 1; // was 0xFFEF4444" << 0;
        QTest::newRow("url") << pagina << "u\"https://x.mx/#abc\"_s" << 0;
        QTest::newRow("el tema") << "core/widgets/tema.cpp"
                                 << "colorCss(0xFFDAD0FF)\nw->setStyleSheet(hoja);" << 0;
        QTest::newRow("papel") << "core/printing/maquetador.h"
                               << "QColor color = Qt::black;" << 0;
        // The printing folder is excused for colours only, so a style sheet there still counts.
        QTest::newRow("hoja en papel") << "core/printing/m.cpp"
                                       << "w->setStyleSheet(h);" << 1;
        QTest::newRow("margen del QR") << "pages/cuenta/dialogo_activar_2fa.cpp"
                                       << "lienzo.fill(Qt::white);" << 0;
        QTest::newRow("otro color junto al QR") << "pages/cuenta/dialogo_activar_2fa.cpp"
                                                << "p.setPen(Qt::white);" << 1;
    }

    void deteccion()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, texto);
        QTEST(int(coloresFueraDelTema(archivo, texto).size()), "malas");
    }

    // Gathers the offending lines of all files before failing, so one run lists them all.
    void laAppTomaSusColoresDelTema()
    {
        const QList<FuenteApp> fuentes = fuentesDeLaApp();
        // With few or no files read, the final check would pass without having proved anything.
        QVERIFY(fuentes.size() > 100);
        QStringList malas;
        QStringList archivos;
        for (const FuenteApp &f : fuentes) {
            archivos << f.ruta;
            malas << coloresFueraDelTema(f.ruta, f.texto);
        }
        // A theme file that is moved or renamed fails here with its old path, so the exemption
        // list cannot go stale unnoticed.
        for (const QString &tema : kArchivosTema)
            QVERIFY2(archivos.contains(tema), qPrintable(tema));
        QVERIFY2(malas.isEmpty(), qPrintable(malas.join(u'\n')));
    }
};

TOVARAL_PRUEBA(TstColores)
#include "tst_colores.moc"
