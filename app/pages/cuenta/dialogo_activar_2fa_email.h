#pragma once

#include "pages/cuenta/dialogo_solicitud.h"

#include <optional>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;
class IndicadorCircular;

// Turns on the second step by e-mail: sends a code on request, then confirms it. Accepted once
// the server confirmed; only "Cancelar" rejects it.
class DialogoActivar2FAEmail : public DialogoSolicitud
{
    Q_OBJECT
public:
    explicit DialogoActivar2FAEmail(QWidget *padre = nullptr);

    bool codigoEnviado() const { return _codigoEnviado; }
    const std::optional<QString> &aviso() const { return _aviso; }

    QCoro::Task<> _enviarCodigo();
    QCoro::Task<> _confirmar();
    QCoro::Task<> _reenviarCodigo();

protected:
    void pintar() override;

private:
    CampoTexto *_codigo = nullptr;
    bool _codigoEnviado = false;
    bool _reenviando = false;
    std::optional<QString> _aviso;

    QLabel *_textoInicial = nullptr;
    QWidget *_pasoCodigo = nullptr;
    QPushButton *_reenviar = nullptr;
    IndicadorCircular *_progresoReenvio = nullptr;
    QLabel *_textoAviso = nullptr;
};

} // namespace tvx
