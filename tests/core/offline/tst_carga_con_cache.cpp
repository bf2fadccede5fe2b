// The catalog load's offline copy: read back without a server, it gives the products the answer
// held, in the answer's order, field for field.
#include "catalogo_prueba.h"
#include "core/models/producto.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "entorno_pagina.h"
#include "esperar_tarea.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<CargaConCache<Producto>> cargar()
{
    return cargarConCache<Producto>(u"/productos/12"_s, u"productos"_s, u"12"_s,
                                    decodificadorDe<Producto>());
}

QString texto(const std::optional<QString> &valor)
{
    return valor ? u"«"_s + *valor + u"»"_s : u"null"_s;
}

// The decoded fields, one line a product, so that a copy that loses or reorders anything shows.
QStringList huellas(const QList<Producto> &productos)
{
    QStringList lineas;
    for (const Producto &p : productos) {
        QStringList partes{p.idProducto,
                           p.nombre,
                           texto(p.sku),
                           texto(p.codigoBarras),
                           texto(p.numeroParteOem),
                           texto(p.marca),
                           texto(p.categoria),
                           texto(p.ubicacionPasillo),
                           texto(p.ubicacionAnaquel),
                           texto(p.ubicacionNivel),
                           QString::number(p.precioCompra, 'g', 17),
                           QString::number(p.precioVenta, 'g', 17),
                           QString::number(p.stockActual),
                           QString::number(p.stockMinimo),
                           QString::number(p.esKit)};
        for (const CompatibilidadVehiculo &c : p.compatibilidades)
            partes.append(c.resumen());
        for (const EquivalenciaProducto &e : p.equivalencias)
            partes.append(e.tipo + e.numeroParte + texto(e.marca));
        for (const ComponenteKit &k : p.componentesKit)
            partes.append(k.idProducto + QString::number(k.cantidad));
        lineas.append(partes.join(u'|'));
    }
    return lineas;
}

} // namespace

class TstCargaConCache : public QObject
{
    Q_OBJECT
private slots:
    void copiaSinConexion_data()
    {
        QTest::addColumn<int>("cuantos");
        QTest::newRow("lista corta") << 5;
        QTest::newRow("lista leída en segundo plano") << 450; // above the worker threshold
    }

    void copiaSinConexion()
    {
        QFETCH(int, cuantos);
        EntornoPagina entorno;
        // Not sorted by id, with accents, symbols, nulls and nested lists.
        Json respuesta = Json::array();
        for (int i = cuantos; i > 0; --i) {
            const QString id = u"p%1"_s.arg(i * 7 % 1000);
            respuesta.push_back(
                i % 4 == 0 ? productoConAplicacionesJson(id)
                           : productoJson({id,
                                           u"Piñón ñandú «%1» 😀"_s.arg(i),
                                           i % 2 ? std::optional(u"SKU-%1"_s.arg(i)) : std::nullopt,
                                           {},
                                           10.5 + i,
                                           i % 9}));
        }
        entorno.servidor.responder("GET", "/productos/12", Respuesta::json(respuesta));

        const CargaConCache<Producto> enLinea = esperar(cargar());
        QVERIFY(!enLinea.desdeCache);
        QCOMPARE(enLinea.datos.size(), cuantos);

        entorno.sinServidor();
        const CargaConCache<Producto> guardada = esperar(cargar());
        QVERIFY(guardada.desdeCache);
        QCOMPARE(huellas(guardada.datos), huellas(enLinea.datos));
        QCOMPARE(huellas(guardada.datos), huellas(leerLista<Producto>(respuesta)));
    }
};

QTEST_MAIN(TstCargaConCache)
#include "tst_carga_con_cache.moc"
