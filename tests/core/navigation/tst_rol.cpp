/*
 * Checks the mapping between the server's role names and Rol in both directions from one table. A
 * row gives the name to read, the role expected from it and the name expected when that role is
 * written back.
 */
#include "core/navigation/rol.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

class TstRol : public QObject
{
    Q_OBJECT

private slots:
    // Both directions read one list: a name read back is the name written, and only exact
    // names are known.
    void nombresDeIdaYVuelta_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<Rol>("rol");
        QTest::addColumn<QString>("escrito");
        QTest::newRow("administrador")
            << u"administrador"_s << Rol::administrador << u"administrador"_s;
        QTest::newRow("cajero") << u"cajero"_s << Rol::cajero << u"cajero"_s;
        QTest::newRow("almacenista") << u"almacenista"_s << Rol::almacenista << u"almacenista"_s;
        QTest::newRow("mayúscula") << u"Cajero"_s << Rol::otro << QString();
        QTest::newRow("con espacio") << u"cajero "_s << Rol::otro << QString();
        QTest::newRow("vacío") << QString() << Rol::otro << QString();
        QTest::newRow("desconocido") << u"supervisor"_s << Rol::otro << QString();
    }
    void nombresDeIdaYVuelta()
    {
        QFETCH(QString, nombre);
        QFETCH(Rol, rol);
        QCOMPARE(rolDesdeServidor(nombre), rol);
        QTEST(nombreEnServidor(rol), "escrito");
    }
};

TOVARAL_PRUEBA(TstRol)
#include "tst_rol.moc"
