#pragma once

#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

struct SeccionLegal
{
    std::optional<QString> titulo;
    QString contenido;

    static SeccionLegal fromJson(const Json &json);
};

struct DocumentoLegal
{
    std::optional<QString> tipo;
    std::optional<QString> version;
    QString fechaVigencia;
    QString titulo;
    QList<SeccionLegal> secciones;

    static DocumentoLegal fromJson(const Json &json);
};

// The server keeps the legal texts; the app fetches them each time it shows them.
class LegalService
{
public:
    QCoro::Task<DocumentoLegal> obtenerAvisoPrivacidad();
    QCoro::Task<DocumentoLegal> obtenerTerminosServicio();
    QCoro::Task<DocumentoLegal> obtenerAvisoPrivacidadSimplificado();

private:
    QCoro::Task<DocumentoLegal> _obtener(QString ruta);
};

} // namespace tvx
