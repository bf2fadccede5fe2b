#pragma once

#include "core/models/sesion_activa.h"
#include "core/services/auth_service.h"

#include <QDialog>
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
class DialogoActivar2FA : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoActivar2FA(QWidget *padre = nullptr);

    bool cargando() const { return _cargando; }
    bool procesando() const { return _procesando; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<DatosActivacion2FA> &datos() const { return _datos; }
    const std::optional<QStringList> &codigosRespaldo() const { return _codigosRespaldo; }

    // The server's QR picture scaled by a whole factor, without smoothing, so that a phone can
    // still read it; null when the text is not base64 of an image.
    static QPixmap imagenQr(const QString &base64, int ladoMinimo = 200);

    QCoro::Task<> _iniciar();
    QCoro::Task<> _confirmar();

public slots:
    void reject() override;

private:
    QWidget *_construirPasoEscanearQR();
    QWidget *_construirPasoCodigosRespaldo();
    void _pintar();

    AuthService _auth;
    CampoTexto *_codigo = nullptr;
    bool _cargando = true;
    bool _procesando = false;
    std::optional<QString> _error;
    std::optional<DatosActivacion2FA> _datos;
    std::optional<QStringList> _codigosRespaldo;

    QVBoxLayout *_cuerpo = nullptr;
    QLabel *_titulo = nullptr;
    IndicadorCircular *_progreso = nullptr;
    QWidget *_pasoEscanear = nullptr;
    QWidget *_pasoCodigos = nullptr;
    QLabel *_textoError = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_confirmarBoton = nullptr;
    QPushButton *_listo = nullptr;
};

} // namespace tvx
