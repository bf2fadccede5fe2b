// Sign-in pages that this version does not offer yet. They say so plainly and keep the way back.
#pragma once

#include "core/models/usuario_actual.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tvx {

using AlIniciarSesion = std::function<void(const UsuarioActual &)>;

class PaginaPendiente : public QWidget
{
    Q_OBJECT
public:
    PaginaPendiente(const QString &titulo, QWidget *parent = nullptr);
};

class RecuperarPasswordPage : public PaginaPendiente
{
    Q_OBJECT
public:
    explicit RecuperarPasswordPage(QWidget *parent = nullptr);
};

class RegistroPage : public PaginaPendiente
{
    Q_OBJECT
public:
    explicit RegistroPage(AlIniciarSesion onLogin, QWidget *parent = nullptr);

private:
    AlIniciarSesion _onLogin;
};

// The quick PIN sign-in of a paired PC; until it arrives, its link to the e-mail sign-in works.
class PinLoginPage : public PaginaPendiente
{
    Q_OBJECT
public:
    PinLoginPage(QString idDispositivo, QString secreto, QString nombre, AlIniciarSesion onLogin,
                 std::function<void()> onOlvidar, QWidget *parent = nullptr);

    const QString &idDispositivo() const { return _idDispositivo; }

private:
    QString _idDispositivo;
    QString _secreto;
    AlIniciarSesion _onLogin;
};

void abrirPaginaRegistro(QWidget *desde, AlIniciarSesion onLogin);
void abrirPaginaRecuperacion(QWidget *desde);

} // namespace tvx
