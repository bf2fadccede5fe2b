// Requests to a demo server in its own process, as the app sends them, for end-to-end tests.
#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

class QNetworkReply;

namespace tvx::test {

class DemoEnProceso;

struct Contestacion
{
    int estado = 0;
    QByteArray crudo;
    Json json; // discarded when the body is no JSON
};

// Waits for the answer and reads it; the reply goes away afterwards.
Contestacion contestacion(QNetworkReply *respuesta);

// `ruta` may carry a query after "?".
Contestacion pedir(DemoEnProceso &demo, const QByteArray &metodo, const QString &ruta,
                   const QByteArray &cuerpo = {}, const QString &token = {},
                   const QByteArray &secretoDispositivo = {});

// A multipart upload as the import wizard sends it: the file, and the mapping when given.
Contestacion subir(DemoEnProceso &demo, const QString &ruta, const QByteArray &archivo,
                   const QString &nombre, const QByteArray &mapeo, const QString &token);

} // namespace tvx::test
