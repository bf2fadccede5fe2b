// The app's files include only from their own layer or lower ones, and a feature's page never
// from another feature (see docs/arquitectura.md).
#include "fuentes_app.h"
#include "registro_pruebas.h"

#include <QRegularExpression>
#include <QtTest>

#include <optional>

using tvx::test::FuenteApp;
using tvx::test::fuentesDeLaApp;

namespace {

// Lowest first; folders on one line share a layer.
const QList<QStringList> kCapas = {
    {QStringLiteral("core/utils"), QStringLiteral("core/navigation"),
     QStringLiteral("core/plataforma")},
    {QStringLiteral("core/network"), QStringLiteral("core/models"),
     QStringLiteral("core/exportacion")},
    {QStringLiteral("core/services"), QStringLiteral("core/printing")},
    {QStringLiteral("core/widgets"), QStringLiteral("core/data")},
    {QStringLiteral("core/offline")},
    {QStringLiteral("pages")},
    {QStringLiteral("main")},
    {QStringLiteral("engine")},
};

// The layer of a path relative to app/, or none for a path outside every layer.
std::optional<int> capaDe(const QString &ruta)
{
    for (int i = 0; i < kCapas.size(); ++i)
        for (const QString &carpeta : kCapas[i])
            if (ruta.startsWith(carpeta + u'/'))
                return i;
    return std::nullopt;
}

// The feature folder of a path under pages/ ("ventas" for "pages/ventas/carrito.h"), or none.
std::optional<QString> funcionDe(const QString &ruta)
{
    static const QString prefijo = QStringLiteral("pages/");
    if (!ruta.startsWith(prefijo))
        return std::nullopt;
    const qsizetype barra = ruta.indexOf(u'/', prefijo.size());
    if (barra < 0)
        return std::nullopt;
    return ruta.mid(prefijo.size(), barra - prefijo.size());
}

// "archivo -> incluido" for every include of `texto` that points to a higher layer or, from a
// feature's folder, into another feature's.
QStringList inclusionesProhibidas(const QString &archivo, const QString &texto)
{
    static const QRegularExpression inclusion(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                              QRegularExpression::MultilineOption);
    QStringList malas;
    const std::optional<int> propia = capaDe(archivo);
    if (!propia)
        return malas;
    const std::optional<QString> funcion = funcionDe(archivo);
    for (const auto &coincidencia : inclusion.globalMatch(texto)) {
        const QString incluido = coincidencia.captured(1);
        const std::optional<int> otra = capaDe(incluido);
        const std::optional<QString> otraFuncion = funcionDe(incluido);
        if ((otra && *otra > *propia) || (funcion && otraFuncion && *funcion != *otraFuncion))
            malas << archivo + QStringLiteral(" -> ") + incluido;
    }
    return malas;
}

} // namespace

class TstCapas : public QObject
{
    Q_OBJECT
private slots:
    // The check itself, on made-up files.
    void regla_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("malas");
        QTest::newRow("misma capa") << "core/utils/a.cpp" << "#include \"core/navigation/b.h\""
                                    << 0;
        QTest::newRow("hacia abajo") << "pages/x/p.cpp" << "#include \"core/offline/c.h\"" << 0;
        QTest::newRow("hacia arriba") << "core/widgets/w.cpp"
                                      << "#include \"core/utils/u.h\"\n#include \"main/m.h\"" << 1;
        QTest::newRow("de utils a network") << "core/utils/u.cpp"
                                            << "#  include \"core/network/r.h\"" << 1;
        QTest::newRow("misma función") << "pages/a/a.cpp" << "#include \"pages/a/b.h\"" << 0;
        QTest::newRow("de una función a otra") << "pages/a/a.cpp"
                                               << "#include \"pages/a/x.h\"\n#include \"pages/b/b.h\""
                                               << 1;
        QTest::newRow("función que empieza igual") << "pages/cuentas/a.cpp"
                                                   << "#include \"pages/cuentas_por_pagar/b.h\""
                                                   << 1;
        QTest::newRow("sistema y locales") << "core/utils/u.cpp"
                                           << "#include <QString>\n#include \"u.moc\"" << 0;
    }

    void regla()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, texto);
        QTEST(int(inclusionesProhibidas(archivo, texto).size()), "malas");
    }

    void laAppRespetaLasCapas()
    {
        const QList<FuenteApp> fuentes = fuentesDeLaApp();
        QVERIFY(fuentes.size() > 100);
        QStringList malas;
        for (const FuenteApp &f : fuentes)
            malas << inclusionesProhibidas(f.ruta, f.texto);
        QVERIFY2(malas.isEmpty(), qPrintable(malas.join(u'\n')));
    }
};

TOVARAL_PRUEBA(TstCapas)
#include "tst_capas.moc"
