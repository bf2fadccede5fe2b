// The seven contact fields that suppliers and customers share: "Nombre" (required), then phone,
// e-mail, address, city, state and postal code (optional).
#pragma once

#include "core/models/datos_contacto.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace tvx {

class CampoTexto;

class CamposContacto : public QWidget
{
    Q_OBJECT
public:
    explicit CamposContacto(const DatosContacto &inicial, QWidget *padre = nullptr);

    // As typed, trimmed; an optional field left blank is none.
    DatosContacto datos() const;
    // In the form's order.
    const QList<CampoTexto *> &campos() const { return _campos; }

private:
    QList<CampoTexto *> _campos;
};

} // namespace tvx
