#pragma once

#include "core/models/sesion_activa.h"
#include "pages/cuenta/dialogo_solicitud.h"

#include <QStringList>

#include <optional>

class QLabel;
class QPixmap;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class CampoTexto;
class IndicadorCircular;

// Turns on the second step with an authenticator app: asks the server for a key and its QR code
// at once, confirms a first code, then shows the backup codes one time. Accepted only by "Ya los
// guardé"; "Cancelar" rejects it from the scan step. Esc and clicks outside do nothing.
class DialogoActivar2FA : public DialogoSolicitud
{
    Q_OBJECT
public:
    explicit DialogoActivar2FA(QWidget *padre = nullptr);

    bool cargando() const { return _cargando; }
    const std::optional<DatosActivacion2FA> &datos() const { return _datos; }
    const std::optional<QStringList> &codigosRespaldo() const { return _codigosRespaldo; }

    // The server's QR picture scaled by a whole factor, without smoothing, so that a phone can
    // still read it; null when the text is not base64 of an image.
    static QPixmap imagenQr(const QString &base64, int ladoMinimo = 200);

    QCoro::Task<> _iniciar();
    QCoro::Task<> _confirmar();

protected:
    void pintar() override;

private:
    QCoro::Task<> _pedirCodigos(QString codigo, QString clave);
    QWidget *_construirPasoEscanearQR();
    QWidget *_construirPasoCodigosRespaldo();

    CampoTexto *_codigo = nullptr;
    bool _cargando = true;
    std::optional<DatosActivacion2FA> _datos;
    std::optional<QStringList> _codigosRespaldo;
    QStringList _recibidos; // the confirmation's answer, until the step shows it

    QVBoxLayout *_cuerpo = nullptr;
    QLabel *_titulo = nullptr;
    IndicadorCircular *_progreso = nullptr;
    QWidget *_pasoEscanear = nullptr;
    QWidget *_pasoCodigos = nullptr;
    QPushButton *_listo = nullptr;
};

} // namespace tvx
