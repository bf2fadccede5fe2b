// Asks for the address that the last sale's receipt is mailed to.
#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx {

// "Enviar" (or Enter) closes only on a text that, trimmed, is not empty and has an "@".
class DialogoEnviarRecibo : public QDialog
{
    Q_OBJECT
public:
    static QString textoCorreoInvalido() { return QStringLiteral("Escribe un correo válido"); }

    explicit DialogoEnviarRecibo(const QString &correoInicial, QWidget *padre = nullptr);

    QLineEdit *campo() const { return _campo; }
    QPushButton *botonEnviar() const { return _enviar; }
    QPushButton *botonCancelar() const { return _cancelar; }
    QLabel *textoError() const { return _error; }
    // The trimmed address, once confirmed.
    std::optional<QString> correo() const { return _correo; }

    void enviar();

    // The address chosen, or nothing when the dialog was closed without one.
    static QCoro::Task<std::optional<QString>> pedir(QWidget *padre, QString correoInicial);

private:
    QLineEdit *_campo;
    QLabel *_error;
    QPushButton *_cancelar;
    QPushButton *_enviar;
    std::optional<QString> _correo;
};

} // namespace tvx
