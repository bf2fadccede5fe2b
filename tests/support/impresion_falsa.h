// Stand-ins for the print dialog and the share layer: they keep what would have left the PC.
#pragma once

#include "core/plataforma/compartir_archivo.h"
#include "core/plataforma/dialogo_impresion.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tvx::test {

class DialogoImpresionGrabador : public DialogoImpresion
{
public:
    struct Trabajo
    {
        QString nombre;
        QByteArray pdf; // what was painted, written to a PDF
    };

    bool respuesta = true;        // false: the person cancels
    std::optional<QString> falla; // thrown instead of printing
    QList<Trabajo> trabajos;      // one per printed job
    int abiertos = 0;             // times the dialog was shown

    QCoro::Task<bool> imprimir(QString nombreTrabajo, Pintar pintar) override;

    // Installs a fresh recorder as the print dialog and returns it.
    static std::shared_ptr<DialogoImpresionGrabador> instalar();
};

class CompartirGrabador : public CompartirArchivo
{
public:
    struct Archivo
    {
        QString nombre;
        QByteArray datos;
        QString tipoMime;
    };

    std::optional<QString> falla;
    QList<Archivo> compartidos;

    QCoro::Task<void> compartir(QByteArray datos, QString nombreArchivo,
                                QString tipoMime) override;

    static std::shared_ptr<CompartirGrabador> instalar();
};

} // namespace tvx::test
