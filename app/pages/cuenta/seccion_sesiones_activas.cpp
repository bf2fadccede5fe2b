/*
 * Builds the card that lists the open sessions of the account. The constructor lays out a fixed
 * header with the refresh button and an empty _contenido column; mostrar() refills that column on
 * each call with one of four views chosen from its arguments. Clicks change nothing here: they go
 * to the two callbacks received at construction, and the page answers by calling mostrar() again
 * with new data.
 */
#include "pages/cuenta/seccion_sesiones_activas.h"

#include "core/utils/formato.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/cuenta/piezas_cuenta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

SeccionSesionesActivas::SeccionSesionesActivas(
    std::function<void()> onRefrescar, std::function<void(const SesionActiva &)> onCerrarSesion,
    QWidget *padre)
    : QWidget(padre)
    , _onRefrescar(std::move(onRefrescar))
    , _onCerrarSesion(std::move(onCerrarSesion))
{
    setObjectName(QStringLiteral("SeccionSesionesActivas"));
    auto *exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    // Created without a parent because it is handed to the SectionCard at the end of the
    // constructor, once its contents are in place.
    auto *cuerpo = new QWidget;
    auto *col = new QVBoxLayout(cuerpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(10);
    auto *simbolo = new QLabel(cuerpo);
    simbolo->setPixmap(pixmapIcono(Icono::dispositivos, 22, QColor::fromRgba(colores::primario),
                                 devicePixelRatioF()));
    encabezado->addWidget(simbolo);
    auto *titulo = crearEtiqueta(QStringLiteral("Sesiones activas"), cuerpo);
    titulo->setFont(fuente(16, QFont::Bold));
    encabezado->addWidget(titulo, 1);
    _refrescar = new QToolButton(cuerpo);
    _refrescar->setObjectName(QStringLiteral("botonRefrescarSesiones"));
    _refrescar->setIcon(icono(Icono::refrescar));
    _refrescar->setAutoRaise(true);
    _refrescar->setAccessibleName(QStringLiteral("Recargar sesiones"));
    // The callback is called without a test for empty, and an empty std::function throws, so the
    // owner must pass a real one. The same holds for _onCerrarSesion.
    connect(_refrescar, &QToolButton::clicked, this, [this] { _onRefrescar(); });
    encabezado->addWidget(_refrescar);
    col->addLayout(encabezado);
    col->addWidget(crearTextoGris(QStringLiteral("Dispositivos donde tu cuenta tiene sesión "
                                                 "iniciada. Si no reconoces alguno, ciérralo."),
                                  cuerpo));
    // The only part that changes after construction; the header above it stays, so the refresh
    // button keeps its identity between repaints.
    _contenido = new QVBoxLayout;
    _contenido->setSpacing(4);
    col->addLayout(_contenido);
    exterior->addWidget(new SectionCard(cuerpo, this));
}

// The order of the tests sets the priority: progress hides an error, and an error hides the list.
// A caller may therefore keep an old list while it loads or after a failure, and it will not be
// drawn.
void SeccionSesionesActivas::mostrar(bool cargando, const std::optional<QString> &error,
                                     const QList<SesionActiva> &sesiones,
                                     const std::optional<QString> &cerrandoIdToken)
{
    // Disabled during a load, so the user cannot start another one from here.
    _refrescar->setEnabled(!cargando);
    vaciarLayout(_contenido);
    // New widgets are created under the card's body, which is found through the refresh button
    // because no member holds it.
    auto *cuerpo = _refrescar->parentWidget();
    if (cargando) {
        _contenido->addWidget(new IndicadorCircular(32, cuerpo), 0, Qt::AlignHCenter);
    } else if (error) {
        auto *texto = crearTextoError(cuerpo, QStringLiteral("errorSesiones"));
        mostrarTextoError(texto, error);
        _contenido->addWidget(texto);
    } else if (sesiones.isEmpty()) {
        auto *vacio = crearTextoGris(QStringLiteral("No hay sesiones activas."), cuerpo, 14);
        vacio->setObjectName(QStringLiteral("sinSesiones"));
        _contenido->addWidget(vacio);
    } else {
        // Comparing the optional with a string is false when the optional is empty, so with no
        // close in progress each row gets its button. With "b" in it, only the row whose idToken
        // is "b" shows the progress ring.
        for (const SesionActiva &sesion : sesiones)
            _contenido->addWidget(_fila(sesion, cerrandoIdToken == sesion.idToken));
    }
}

// Matches the exact label text, including case; a label outside these five falls back to the
// generic devices icon.
Icono SeccionSesionesActivas::_iconoDispositivo(const SesionActiva &sesion)
{
    const QString etiqueta = sesion.etiquetaDispositivo();
    if (etiqueta == QLatin1String("Android") || etiqueta == QLatin1String("iOS"))
        return Icono::telefono;
    if (etiqueta == QLatin1String("Windows") || etiqueta == QLatin1String("macOS") ||
        etiqueta == QLatin1String("Linux"))
        return Icono::computadora;
    return Icono::dispositivos;
}

QString SeccionSesionesActivas::subtitulo(const SesionActiva &sesion)
{
    // Both values go in through one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside the first value is not taken for a marker.
    return QStringLiteral("%1 · desde %2")
        .arg(sesion.ipAddress.value_or(QStringLiteral("IP desconocida")),
             formatearInstante(sesion.creadoEn, QStringLiteral("dd/MM/yyyy HH:mm")));
}

QWidget *SeccionSesionesActivas::_fila(const SesionActiva &sesion, bool cerrando)
{
    auto *fila = new QWidget(_refrescar->parentWidget());
    // The token makes the object name distinct per session, so a given row can be found by name.
    fila->setObjectName(QStringLiteral("sesion_") + sesion.idToken);
    auto *capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 6, 0, 6);
    capa->setSpacing(14);
    auto *simbolo = new QLabel(fila);
    simbolo->setObjectName(QStringLiteral("iconoDispositivo"));
    // Keeps the chosen icon as a number next to the pixmap, since the pixmap itself does not tell
    // which icon it came from.
    simbolo->setProperty("icono", int(_iconoDispositivo(sesion)));
    simbolo->setPixmap(pixmapIcono(_iconoDispositivo(sesion), 24, QColor::fromRgba(colores::gris),
                                 devicePixelRatioF()));
    capa->addWidget(simbolo);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = crearEtiqueta(sesion.etiquetaDispositivo(), fila);
    titulo->setObjectName(QStringLiteral("tituloSesion"));
    titulo->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    textos->addWidget(titulo);
    auto *detalle = crearEtiqueta(subtitulo(sesion), fila);
    detalle->setObjectName(QStringLiteral("subtituloSesion"));
    detalle->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(detalle, QColor::fromRgba(colores::textoSecundario));
    textos->addWidget(detalle);
    capa->addLayout(textos, 1);
    // The ring takes the place of the button, so a session that is being closed cannot be closed a
    // second time from its row.
    if (cerrando) {
        auto *progreso = new IndicadorCircular(20, fila);
        progreso->setObjectName(QStringLiteral("cerrandoSesion"));
        capa->addWidget(progreso);
    } else {
        auto *cerrar = new QToolButton(fila);
        cerrar->setObjectName(QStringLiteral("botonCerrarSesion"));
        cerrar->setIcon(icono(Icono::cerrarSesion));
        cerrar->setToolTip(QStringLiteral("Cerrar sesión"));
        cerrar->setAutoRaise(true);
        // The session is captured by value: the list passed to mostrar() is only a reference and
        // may be gone by the time of the click.
        connect(cerrar, &QToolButton::clicked, this, [this, sesion] { _onCerrarSesion(sesion); });
        capa->addWidget(cerrar);
    }
    return fila;
}

} // namespace tvx
