// Keeps every "QPainter" warning printed while it lives: a painter begun on an empty pixmap, or
// on a widget outside its paint event, says so only on the console.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tvx::test {

class AvisosDePintura
{
public:
    AvisosDePintura()
    {
        avisos().clear();
        _anterior = qInstallMessageHandler(&AvisosDePintura::recoger);
    }
    ~AvisosDePintura() { qInstallMessageHandler(_anterior); }
    AvisosDePintura(const AvisosDePintura &) = delete;
    AvisosDePintura &operator=(const AvisosDePintura &) = delete;

    static QStringList &avisos()
    {
        static QStringList lista;
        return lista;
    }

private:
    static void recoger(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
    {
        if (texto.contains(QLatin1String("QPainter")))
            avisos().append(texto);
        if (_anterior)
            _anterior(tipo, contexto, texto);
    }
    static inline QtMessageHandler _anterior = nullptr;
};

} // namespace tvx::test
