/*
 * Builds the card of one device entirely in its constructor, from a copy of the data. Whether it
 * is revoked decides the icon, the colours, the status text and whether there is a button at all.
 * The card never revokes anything itself: it calls the callback it was given. It has no way to
 * update, so a changed device needs a new card.
 */
#include "pages/dispositivos/tarjeta_dispositivo.h"

#include "core/utils/fechas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

namespace {
} // namespace

QString TarjetaDispositivo::fecha(const std::optional<QDateTime> &instante)
{
    // An instant that is present but invalid is treated like a missing one, so no blank date is
    // shown.
    if (!instante || !instante->isValid())
        return QStringLiteral("—");
    return enZonaActiva(*instante).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

TarjetaDispositivo::TarjetaDispositivo(DispositivoInfo dispositivo, std::function<void()> alRevocar,
                                       QWidget *padre)
    : QFrame(padre)
    , _dispositivo(std::move(dispositivo))
{
    // The id makes the name distinct for each device, so a given card can be found among its
    // siblings.
    setObjectName(QStringLiteral("dispositivo_") + _dispositivo.idDispositivo);
    marcarComoTarjeta(this);
    // Read from the member, because the parameter has already been moved from.
    const bool revocado = _dispositivo.revocado();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(8);

    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    const QRgb colorIcono = revocado ? colores::acentoRojo : colores::primario;
    auto *tile = new QLabel(this);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(pixmapIcono(revocado ? Icono::enlaceRoto : Icono::puntoDeVenta, 24,
                                QColor(colorIcono), devicePixelRatioF()));
    darAspecto(tile, {.fondo = colorConOpacidad(colorIcono, 0.15), .radio = 12});
    fila->addWidget(tile);
    auto *nombre = new EtiquetaRecortada(_dispositivo.nombre, this);
    nombre->setObjectName(QStringLiteral("nombre"));
    nombre->setFont(fuente(tema::textoGrande, QFont::Bold));
    fila->addWidget(nombre, 1);
    // A revoked device gets no button, and _revocar keeps its null default.
    if (!revocado) {
        _revocar = new QPushButton(this);
        _revocar->setObjectName(QStringLiteral("botonRevocar"));
        aplicarVariante(_revocar, VarianteBoton::texto);
        _revocar->setIcon(icono(Icono::enlaceRoto, QColor(colores::acentoRojo)));
        _revocar->setToolTip(QStringLiteral("Revocar"));
        _revocar->setAccessibleName(QStringLiteral("Revocar"));
        connect(_revocar, &QPushButton::clicked, this, [alRevocar] {
            // Calling an empty std::function would throw, so a card without a callback just
            // ignores the click.
            if (alRevocar)
                alRevocar();
        });
        fila->addWidget(_revocar);
    }
    col->addLayout(fila);

    auto *estado = crearEtiqueta(
        revocado ? QStringLiteral("Revocado el %1").arg(fecha(_dispositivo.revocadoEn))
                 : QStringLiteral("Emparejado"),
        this);
    estado->setObjectName(QStringLiteral("estado"));
    colorearEtiqueta(estado, QColor(revocado ? colores::acentoRojo : colores::exito));
    col->addWidget(estado);

    // Only a missing instant reads as unused; one that is present but invalid gives "Último uso:
    // —".
    auto *uso =
        crearEtiqueta(_dispositivo.ultimoUsoEn
                          ? QStringLiteral("Último uso: %1").arg(fecha(_dispositivo.ultimoUsoEn))
                          : QStringLiteral("Sin usar todavía"),
                      this);
    uso->setObjectName(QStringLiteral("uso"));
    uso->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(uso, QColor(colores::gris));
    col->addWidget(uso);
}

} // namespace tvx
