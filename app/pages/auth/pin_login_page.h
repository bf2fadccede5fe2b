// The quick sign-in of a paired PC: pick a name, type a six-character PIN.
#pragma once

#include "core/models/dispositivo_info.h"
#include "core/services/dispositivo_service.h"
#include "pages/auth/al_iniciar_sesion.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tvx {

class CajaAviso;

class PinLoginPage : public QWidget
{
    Q_OBJECT
public:
    PinLoginPage(QString idDispositivo, QString secreto, QString nombre, AlIniciarSesion onLogin,
                 std::function<void()> onOlvidar, QWidget *parent = nullptr);

    const QString &idDispositivo() const { return _idDispositivo; }
    bool cargando() const { return _cargando; }
    bool verificando() const { return _verificando; }
    bool noAutorizado() const { return _noAutorizado; }

    // These coroutines run until their first wait in the caller's turn and finish later, possibly
    // after the page is gone.
    QCoro::Task<> _cargarUsuarios();
    QCoro::Task<> _verificarPin();
    QCoro::Task<> _olvidarDispositivo();

private:
    void _elegir(const UsuarioParaPin &usuario);
    void _noSoyYo();
    void _pintar();
    QWidget *_buildPasoElegirUsuario();
    QWidget *_buildPasoPin();

    QString _idDispositivo;
    QString _secreto;
    AlIniciarSesion _onLogin;
    // May be empty; it is tested before each call.
    std::function<void()> _onOlvidar;
    DispositivoService _servicio;

    // Starts as true so the first paint shows progress instead of an empty list.
    bool _cargando = true;
    // Set together with _error when the listing is refused with 401 or 403; the list step tests it
    // first.
    bool _noAutorizado = false;
    // Shared by the listing and the PIN check; whether _elegido is set tells which of them it
    // belongs to.
    std::optional<QString> _error;
    QList<UsuarioParaPin> _usuarios;
    // Empty shows the names, set shows the PIN step.
    std::optional<UsuarioParaPin> _elegido;
    bool _verificando = false;

    QLabel *_subtitulo = nullptr;
    QStackedWidget *_pasos = nullptr;
    // Its content is replaced on each paint of the list step, so keep no pointers to widgets
    // inside it.
    QWidget *_pasoUsuario = nullptr;
    QWidget *_pasoPin = nullptr;
    QLabel *_nombreElegido = nullptr;
    CajaAviso *_cajaError = nullptr;
    QLineEdit *_pinCtrl = nullptr;
    QPushButton *_botonEntrar = nullptr;
    QPushButton *_botonNoSoyYo = nullptr;
};

} // namespace tvx
