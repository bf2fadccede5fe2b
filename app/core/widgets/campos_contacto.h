// The seven contact fields that suppliers and customers share: "Nombre" (required), then phone,
// e-mail, address, city, state and postal code (optional).
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace tvx {

class CampoTexto;

struct DatosContacto
{
    QString nombre;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado;
    std::optional<QString> codigoPostal;
};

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
