#include "lector_pantalla.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>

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

// What a reader asks of one object: its texts, role, state, place, value, actions and text.
void leerPropio(QAccessibleInterface *interfaz)
{
    ++cuentaLeidos();
    (void)interfaz->text(QAccessible::Name);
    (void)interfaz->text(QAccessible::Description);
    (void)interfaz->text(QAccessible::Value);
    (void)interfaz->role();
    (void)interfaz->state();
    (void)interfaz->rect();
    if (QAccessibleTextInterface *texto = interfaz->textInterface())
        (void)texto->text(0, texto->characterCount());
    if (QAccessibleValueInterface *valor = interfaz->valueInterface())
        (void)valor->currentValue();
    if (QAccessibleActionInterface *acciones = interfaz->actionInterface())
        (void)acciones->actionNames();
}

// ... and of what is around it: its parent, its children, what it is related to, and the
// child that has the focus.
void leerInterfaz(QAccessibleInterface *interfaz)
{
    if (!interfaz || !interfaz->isValid())
        return;
    leerPropio(interfaz);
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

// A client that has heard of changes walks the windows again, object by object.
void recorrer(QAccessibleInterface *interfaz, int &restantes)
{
    if (!interfaz || !interfaz->isValid() || --restantes < 0)
        return;
    leerInterfaz(interfaz);
    for (int i = 0, n = interfaz->childCount(); i < n; ++i)
        recorrer(interfaz->child(i), restantes);
}

bool &recorridoPendiente()
{
    static bool pendiente = false;
    return pendiente;
}

void leer(QAccessibleEvent *evento)
{
    QAccessibleInterface *interfaz = evento->accessibleInterface();
    if (!interfaz)
        return;
    leerInterfaz(interfaz);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A client out of process reads again when the report reaches it, a turn later, by the
    // object's id; and walks the windows again once for every batch of reports.
    const QAccessible::Id id = QAccessible::uniqueId(interfaz);
    QMetaObject::invokeMethod(
        app, [id] { leerInterfaz(QAccessible::accessibleInterface(id)); }, Qt::QueuedConnection);
    if (recorridoPendiente())
        return;
    recorridoPendiente() = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            recorridoPendiente() = false;
            int restantes = 5000;
            recorrer(QAccessible::queryAccessibleInterface(QCoreApplication::instance()),
                     restantes);
        },
        Qt::QueuedConnection);
}

// The platform's bridge also watches the windows itself: a window that the window system turns on
// or off is looked up and read at once.
class VigiaVentanas : public QObject
{
protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->spontaneous() && (evento->type() == QEvent::WindowActivate ||
                                      evento->type() == QEvent::WindowDeactivate))
            leerInterfaz(QAccessible::queryAccessibleInterface(objeto));
        return false;
    }
};

VigiaVentanas *&vigia()
{
    static VigiaVentanas *unico = nullptr;
    return unico;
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

// On a desktop platform the bridge and a real assistive client on the accessibility bus do the
// reading (see scripts/probar_lector_pantalla.sh); the reader here stands in only offscreen.
bool plataformaDeEscritorio()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

LectorPantalla::LectorPantalla()
{
    if (plataformaDeEscritorio())
        return;
    anterior() = QAccessible::installUpdateHandler(&leer);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        vigia() = new VigiaVentanas;
        app->installEventFilter(vigia());
    }
    if (QPlatformAccessibility *accesibilidad = plataforma())
        accesibilidad->setActive(true);
}

LectorPantalla::~LectorPantalla()
{
    if (plataformaDeEscritorio())
        return;
    if (QPlatformAccessibility *accesibilidad = plataforma())
        accesibilidad->setActive(false);
    QAccessible::installUpdateHandler(anterior());
    delete vigia();
    vigia() = nullptr;
}

bool LectorPantalla::activo() const
{
    // The bridge switches on once it has reached the accessibility bus.
    if (plataformaDeEscritorio())
        (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
    return QAccessible::isActive();
}

int LectorPantalla::leidos()
{
    return cuentaLeidos();
}

} // namespace tvx::test
