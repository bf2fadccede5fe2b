// The two dialogs of a claim card: the verdict (approve or reject, with its text) and the
// resolution. Each runs its request while it stays open, so a second press cannot send twice;
// a failure shows inside it with everything typed.
#pragma once

#include "core/widgets/dialogo_guardado.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace tvx {

class CampoTexto;
template <typename T> class CampoDropdown;

class DialogoDictamen : public DialogoGuardado
{
    Q_OBJECT
public:
    // `enviar` gets the trimmed verdict.
    using Envio = std::function<QCoro::Task<>(QString dictamen)>;
    DialogoDictamen(bool aprobar, Envio enviar, QWidget *padre = nullptr);

    CampoTexto *campoDictamen() const { return _dictamen; }

private:
    CampoTexto *_dictamen;
};

class DialogoResolver : public DialogoGuardado
{
    Q_OBJECT
public:
    using Envio = std::function<QCoro::Task<>(QString tipo, std::optional<double> monto,
                                              std::optional<QString> notas)>;
    // An approved claim chooses refund or replacement; any other closes "rechazo_sin_accion".
    DialogoResolver(bool aprobada, Envio enviar, QWidget *padre = nullptr);

    QString tipo() const { return _tipo; }
    CampoDropdown<QString> *campoTipo() const { return _campoTipo; }
    CampoTexto *campoMonto() const { return _monto; }
    CampoTexto *campoNotas() const { return _notas; }
    QLabel *avisoRechazo() const { return _avisoRechazo; }

    // The refund typed, "," read as the decimal point; none unless it is above 0.
    static std::optional<double> leerMonto(const QString &texto);

private:
    void _elegirTipo(const QString &tipo);
    void _ponerMonto(const QString &texto);

    QString _tipo;
    CampoDropdown<QString> *_campoTipo = nullptr;
    QLabel *_avisoRechazo = nullptr;
    CampoTexto *_monto = nullptr; // only while the type is a refund
    QString _textoMonto;
    CampoTexto *_notas;
};

} // namespace tvx
