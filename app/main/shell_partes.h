// The pieces the shell is drawn with: the rail, the drawer, the top bar and the restricted-access
// page.
#pragma once

#include "core/widgets/iconos.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tvx {

class EtiquetaLineas;
class EtiquetaRecortada;

namespace shell {

// One entry of the section list.
struct NavItem
{
    int seccion;
    QString etiqueta;
    Icono icono;
    QColor color;
};

Icono iconoDeSeccion(const QString &nombre);

// A destination of the rail or a row of the drawer: icon and label in the access colour.
class BotonNav : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Forma { compacto, extendido, fila };

    BotonNav(const NavItem &item, Forma forma, bool actual, QWidget *padre = nullptr);

    int seccion() const { return _item.seccion; }
    QColor color() const { return _item.color; }
    bool actual() const { return _actual; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void enterEvent(QEnterEvent *evento) override;
    void leaveEvent(QEvent *evento) override;

private:
    NavItem _item;
    Forma _forma;
    bool _actual;
};

class NavRail : public QWidget
{
    Q_OBJECT
public:
    explicit NavRail(QWidget *padre = nullptr);

    static constexpr int kAnchoCompacto = 88;
    static constexpr int kAnchoExtendido = 232;

    void establecer(const QList<NavItem> &items, int seleccionado, bool extendido);
    bool extendido() const { return _extendido; }
    QList<BotonNav *> botones() const { return _botones; }

signals:
    // The position of the chosen destination in the visible list.
    void seleccionado(int indice);

private:
    QVBoxLayout *_lista = nullptr;
    QList<BotonNav *> _botones;
    bool _extendido = false;
};

// The section list of narrow windows: a panel over the shell, behind a dimmed backdrop.
class NavDrawer : public QWidget
{
    Q_OBJECT
public:
    explicit NavDrawer(QWidget *shell);

    static constexpr int kAnchoPanel = 304;

    void establecer(const QList<NavItem> &items, int seleccionado);
    void abrir();
    void cerrar();
    bool abierto() const { return !isHidden(); }
    QList<BotonNav *> filas() const { return _filas; }

signals:
    void seleccionado(int indice);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    void _colocar();

    QFrame *_panel = nullptr;
    QVBoxLayout *_lista = nullptr;
    QList<BotonNav *> _filas;
};

struct DatosBarra
{
    QString titulo;
    QString companyName;
    QString nombreUsuario;
    std::optional<QString> rol;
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

class AccesoRestringido : public QWidget
{
    Q_OBJECT
public:
    AccesoRestringido(const QString &titulo, const QString &texto, QWidget *padre = nullptr);

    QString texto() const;

private:
    QLabel *_texto = nullptr;
};

} // namespace shell
} // namespace tvx
