// The app's files include only from their own layer or lower ones, a feature's page never from
// another feature save what that feature lends, and the widget kit no feature's service (see
// docs/arquitectura.md).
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

// What one feature lends to others, and to which: a folder (ending in '/') or one header.
struct Prestamo
{
    QString pieza;
    QStringList funciones;
};
const QList<Prestamo> kPrestamos = {
    {QStringLiteral("pages/cuentas/"),
     {QStringLiteral("cuentas_por_cobrar"), QStringLiteral("cuentas_por_pagar")}},
    {QStringLiteral("pages/productos/filtros_producto.h"), {QStringLiteral("inventario")}},
    {QStringLiteral("pages/productos/panel_filtros_producto.h"), {QStringLiteral("inventario")}},
    {QStringLiteral("pages/clientes/dialogo_elegir_cliente.h"),
     {QStringLiteral("ventas"), QStringLiteral("cotizaciones")}},
    {QStringLiteral("pages/legal/documento_legal_view.h"), {QStringLiteral("auth")}},
};

// The services the widget kit may stand on: helpers no single feature owns.
const QStringList kServiciosDelKit = {QStringLiteral("core/services/importacion_multipart.h")};

bool prestadoA(const QString &incluido, const QString &funcion)
{
    for (const Prestamo &p : kPrestamos)
        if ((p.pieza.endsWith(u'/') ? incluido.startsWith(p.pieza) : incluido == p.pieza) &&
            p.funciones.contains(funcion))
            return true;
    return false;
}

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

// "archivo -> incluido" for every include of `texto` that points to a higher layer, from a
// feature's folder into another feature's (save what is lent to it), or from the widget kit to a
// feature's service.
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
        const bool haciaArriba = otra && *otra > *propia;
        const bool aOtraFuncion =
            funcion && otraFuncion && *funcion != *otraFuncion && !prestadoA(incluido, *funcion);
        const bool servicioEnElKit = archivo.startsWith(QStringLiteral("core/widgets/")) &&
                                     incluido.startsWith(QStringLiteral("core/services/")) &&
                                     !kServiciosDelKit.contains(incluido);
        if (haciaArriba || aOtraFuncion || servicioEnElKit)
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
        QTest::newRow("misma capa") << "core/utils/a.cpp"
                                    << "#include \"core/navigation/b.h\"" << 0;
        QTest::newRow("hacia abajo") << "pages/x/p.cpp"
                                     << "#include \"core/offline/c.h\"" << 0;
        QTest::newRow("hacia arriba") << "core/widgets/w.cpp"
                                      << "#include \"core/utils/u.h\"\n#include \"main/m.h\"" << 1;
        QTest::newRow("de utils a network") << "core/utils/u.cpp"
                                            << "#  include \"core/network/r.h\"" << 1;
        QTest::newRow("misma función") << "pages/a/a.cpp"
                                       << "#include \"pages/a/b.h\"" << 0;
        QTest::newRow("de una función a otra")
            << "pages/a/a.cpp"
            << "#include \"pages/a/x.h\"\n#include \"pages/b/b.h\"" << 1;
        QTest::newRow("función que empieza igual")
            << "pages/cuentas/a.cpp"
            << "#include \"pages/cuentas_por_pagar/b.h\"" << 1;
        QTest::newRow("carpeta prestada") << "pages/cuentas_por_pagar/p.cpp"
                                          << "#include \"pages/cuentas/pagina_cuentas.h\"" << 0;
        QTest::newRow("pieza prestada") << "pages/inventario/t.h"
                                        << "#include \"pages/productos/filtros_producto.h\"" << 0;
        QTest::newRow("pieza no prestada") << "pages/inventario/t.h"
                                           << "#include \"pages/productos/productos_page.h\"" << 1;
        QTest::newRow("prestada a otra función")
            << "pages/compras/c.cpp"
            << "#include \"pages/productos/filtros_producto.h\"" << 1;
        QTest::newRow("servicio de una función en el kit")
            << "core/widgets/w.cpp"
            << "#include \"core/services/auth_service.h\"\n#include \"core/utils/u.h\"" << 1;
        QTest::newRow("ayudante compartido en el kit")
            << "core/widgets/w.h"
            << "#include \"core/services/importacion_multipart.h\"" << 0;
        QTest::newRow("servicio en una página")
            << "pages/legal/l.h"
            << "#include \"core/services/legal_service.h\"" << 0;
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
