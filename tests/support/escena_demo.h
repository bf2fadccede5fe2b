// The shared scene of renders, tests and benchmarks: a fake server on a free port, the client
// pointed at it with its stores kept away from the user's, and a stored sign-in (Ana Torres,
// administrator, user "1" of company "12" unless told). It lives as long as its parent, a
// render's window, or its scope.
//
//     auto *escena = new EscenaDemo(ventana);
//     escena->conMostrador();   // the shop's catalogue, customers and price levels
//     escena->servidor().responder("GET", "/entregas/12", Respuesta::json(...));
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace tvx::test {

class EntornoAislado;
class ServidorFalso;

class EscenaDemo : public QObject
{
public:
    struct Opciones
    {
        QString idEmpresa = QStringLiteral("12");
        QString idUsuario = QStringLiteral("1");
        bool conSesion = true;
    };

    explicit EscenaDemo(QObject *padre = nullptr);
    EscenaDemo(QObject *padre, Opciones opciones);
    ~EscenaDemo() override;

    ServidorFalso &servidor() const { return *_servidor; }
    EntornoAislado &entorno() const { return *_entorno; }
    const QString &idEmpresa() const { return _opciones.idEmpresa; }

    // "/productos/<id>", "/clientes/<id>" and "/niveles_precio/<id>" answered with the small
    // shop's lists, as the counter asks for them.
    EscenaDemo &conMostrador();

private:
    Opciones _opciones;
    std::unique_ptr<ServidorFalso> _servidor;
    std::unique_ptr<EntornoAislado> _entorno;
};

} // namespace tvx::test
