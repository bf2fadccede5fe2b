// The card of a supplier or a customer: its icon, the info and actions menu at the top, the name
// (two lines at most), the phone and e-mail tags, and the action icons at the bottom right.
#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace tvx {

class EtiquetaLineas;
class MiniTag;

class TarjetaContacto : public QFrame
{
    Q_OBJECT
public:
    TarjetaContacto(Icono cual, const QString &nombre, const std::optional<QString> &telefono,
                    const std::optional<QString> &email, const QString &tooltipInfo,
                    QWidget *padre = nullptr);

    // Shows another contact on the same card (a card of a list reused as the user types).
    void establecer(const QString &nombre, const std::optional<QString> &telefono,
                    const std::optional<QString> &email);
    // An icon button at the bottom right, before "Editar" and "Eliminar".
    QToolButton *agregarBoton(Icono cual, const QColor &color, const QString &tooltip);
    QMenu *menu() const { return _menu; }

signals:
    void informacionPedida();
    void edicionPedida();
    void eliminacionPedida();

private:
    EtiquetaLineas *_nombre;
    MiniTag *_telefono;
    MiniTag *_email;
    QHBoxLayout *_acciones;
    QMenu *_menu;
};

} // namespace tvx
