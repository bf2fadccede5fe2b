#include "lector_pantalla.h"

#include <QAccessible>
#include <QCoreApplication>

// Qt switches accessibility on only from its platform layer, when an assistive client asks; the
// offscreen platform never does. These are the two exported entry points the platform uses;
// their headers ship only with Qt's private development files.
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace tvx::test {

namespace {

int &cuentaLeidos()
{
    static int leidos = 0;
    return leidos;
}

// What a reader asks of an object it hears of: its own texts and state, and those of its
// parent, its children and what it is related to.
void leerInterfaz(QAccessibleInterface *interfaz)
{
    if (!interfaz || !interfaz->isValid())
        return;
    ++cuentaLeidos();
    (void)interfaz->text(QAccessible::Name);
    (void)interfaz->state();
    (void)interfaz->rect();
    if (QAccessibleInterface *padre = interfaz->parent(); padre && padre->isValid())
        (void)padre->text(QAccessible::Name);
    for (int i = 0, n = interfaz->childCount(); i < n; ++i)
        if (QAccessibleInterface *hijo = interfaz->child(i); hijo && hijo->isValid())
            (void)hijo->text(QAccessible::Name);
    for (const auto &relacion : interfaz->relations())
        if (relacion.first && relacion.first->isValid())
            (void)relacion.first->text(QAccessible::Name);
    if (QAccessibleInterface *foco = interfaz->focusChild(); foco && foco->isValid())
        (void)foco->text(QAccessible::Name);
}

void leer(QAccessibleEvent *evento)
{
    QAccessibleInterface *interfaz = evento->accessibleInterface();
    if (!interfaz)
        return;
    leerInterfaz(interfaz);
    // A client out of process reads again when the report reaches it, a turn later, by the
    // object's id.
    const QAccessible::Id id = QAccessible::uniqueId(interfaz);
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [id] { leerInterfaz(QAccessible::accessibleInterface(id)); },
            Qt::QueuedConnection);
}

QPlatformAccessibility *plataforma()
{
    QPlatformIntegration *integracion = QGuiApplicationPrivate::platform_integration;
    return integracion ? integracion->accessibility() : nullptr;
}

QAccessible::UpdateHandler &anterior()
{
    static QAccessible::UpdateHandler manejador = nullptr;
    return manejador;
}

} // namespace

LectorPantalla::LectorPantalla()
{
    anterior() = QAccessible::installUpdateHandler(&leer);
    if (QPlatformAccessibility *accesibilidad = plataforma())
        accesibilidad->setActive(true);
}

LectorPantalla::~LectorPantalla()
{
    if (QPlatformAccessibility *accesibilidad = plataforma())
        accesibilidad->setActive(false);
    QAccessible::installUpdateHandler(anterior());
}

bool LectorPantalla::activo() const
{
    return QAccessible::isActive();
}

int LectorPantalla::leidos()
{
    return cuentaLeidos();
}

} // namespace tvx::test
