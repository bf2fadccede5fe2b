// The shell's top bar: menu button, section title, company, user chip and the account actions.
#pragma once

#include "core/navigation/rol.h"

#include <QFrame>
#include <QString>

#include <optional>

class QBoxLayout;
class QPushButton;
class QToolButton;

namespace tvx {

class EtiquetaLineas;
class EtiquetaRecortada;

namespace shell {

struct DatosBarra
{
    QString titulo;
    QString companyName;
    QString nombreUsuario;
    std::optional<Rol> rol;
    bool conMenu = false;
    bool esDispositivoPin = false;
};

class TopBar : public QFrame
{
    Q_OBJECT
public:
    static QString subtitulo();

    explicit TopBar(QWidget *padre = nullptr);

    void establecer(const DatosBarra &datos);
    // Title block and actions share one row from 720 logical pixels of window width.
    void aplicarAncho(int anchoVentana);
    bool enUnaFila() const { return _unaFila; }

    QToolButton *botonMenu() const { return _menu; }
    QToolButton *botonAyuda() const { return _ayuda; }
    QToolButton *botonCuenta() const { return _cuenta; }
    QPushButton *botonCerrarSesion() const { return _cerrarSesion; }
    EtiquetaLineas *titulo() const { return _titulo; }
    QWidget *chipUsuario() const { return _chipUsuario; }

signals:
    void menuPulsado();
    void ayudaPulsada();
    void cuentaPulsada();
    void cerrarSesionPulsado();

private:
    QBoxLayout *_fila = nullptr;
    QToolButton *_menu = nullptr;
    EtiquetaLineas *_titulo = nullptr;
    EtiquetaLineas *_empresa = nullptr;
    QWidget *_chipUsuario = nullptr;
    EtiquetaRecortada *_usuario = nullptr;
    EtiquetaRecortada *_rol = nullptr;
    QToolButton *_ayuda = nullptr;
    QToolButton *_cuenta = nullptr;
    QPushButton *_cerrarSesion = nullptr;
    bool _unaFila = true;
};

} // namespace shell
} // namespace tvx
