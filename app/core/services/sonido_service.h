// The counter's sounds. One for the whole process, made at its first use.
#pragma once

#include <QUrl>

namespace tvx {

class SonidoService
{
public:
    static SonidoService &instancia();
    static QUrl beepEscaner() { return QUrl(QStringLiteral("qrc:/sonidos/beep_escaner.wav")); }

    // Restarts the beep from its beginning. Never fails: a PC without sound still sells.
    void reproducirBeepEscaner();

private:
    SonidoService() = default;
};

} // namespace tvx
