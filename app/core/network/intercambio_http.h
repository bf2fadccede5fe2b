// One HTTP/1.1 exchange on a connection of its own, closed after the answer. For requests that
// must not be repeated: Qt's HTTP layer sends a request again by itself when the connection closes
// before the status line, whatever its method, and offers no way to turn that off.
#pragma once

#include "core/network/transporte_http.h"

namespace tvx {

// Sends once and never again. Same contract as enviarUnaVez: 200-299 returned, anything else
// thrown as ErrorHttp, whose quizaLlego tells whether any byte of the request went out.
QCoro::Task<RespuestaHttp> enviarSinReenvio(PeticionHttp peticion, TiemposEspera tiempos);

// A multipart/form-data body and its Content-Type.
QPair<QByteArray, QByteArray> cuerpoMultipart(const QList<ParteMultipart> &partes);

} // namespace tvx
