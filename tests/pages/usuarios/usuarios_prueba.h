// What the users page tests share: users as the server sends them, and a page loaded against
// the fake server.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/usuarios/usuarios_page.h"

#include <QDialog>
#include <QtTest>

#include <memory>

namespace tvx::test {

inline Json usuarioJson(const QString &id, const QString &nombre, const QString &rol = QStringLiteral("cajero"),
                        bool activo = true)
{
    return Json{{"id_usuario", id.toStdString()},
                {"nombre", nombre.toStdString()},
                {"email", QString(id.toLower() + QStringLiteral("@piston.mx")).toStdString()},
                {"rol", rol.toStdString()},
                {"activo", activo},
                {"tiene_password", true},
                {"tiene_pin", false},
                {"correo_provisional", false}};
}

// U1 "Persona 1" .. Un; the 13th, 26th and 39th are warehouse users, the rest cashiers.
inline Json listaUsuarios(int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(usuarioJson(QStringLiteral("U%1").arg(i), QStringLiteral("Persona %1").arg(i),
                                    i % 13 == 0 ? QStringLiteral("almacenista") : QStringLiteral("cajero")));
    return lista;
}

// The environment first, then the page on it, shown and loaded.
struct PaginaUsuarios
{
    explicit PaginaUsuarios(const Json &usuarios, QSize tamano = QSize(1200, 900))
    {
        e.servidor.responder("GET", "/usuarios/E1", Respuesta::json(usuarios));
        pagina = std::make_unique<UsuariosPage>(QStringLiteral("E1"), QStringLiteral("Refaccionaria El Pistón"));
        pagina->resize(tamano);
        pagina->show();
        QVERIFY(e.esperarCarga(*pagina));
    }
    ~PaginaUsuarios() { pagina.reset(); }

    // The dialog of type D the page has open now, waiting for it to show.
    template <class D> D *dialogo() const { return esperarDialogo<D>(pagina.get()); }

    QString textoBarra() const
    {
        BarraMensaje *barra = barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }

    EntornoPagina e;
    std::unique_ptr<UsuariosPage> pagina;
};

} // namespace tvx::test
