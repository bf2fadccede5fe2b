// What the receivables and payables page tests share: the page open over scripted accounts,
// parties, users and summary, with a stored active user; opening a card's payment dialog and
// the new-account dialog; and the JSON of an account.
#pragma once

#include "core/network/user_session.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "entorno_pagina.h"
#include "esperar_tarea.h"
#include "formularios_prueba.h"
#include "pages/cuentas/pagina_cuentas.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace tvx::test {

// The paths of one ledger for company "e1".
struct RutasLedger
{
    const char *cuentas;  // GET list
    const char *partes;   // GET customers or suppliers
    const char *resumen;  // GET summary
    const char *claveCuenta;
    const char *claveParte;
    const char *clavePago;
};

inline Json usuariosTienda()
{
    return parsearJson(R"([{"id_usuario": "u1", "nombre": "Dueño", "rol": "administrador"},
                           {"id_usuario": "u7", "nombre": "Ana", "rol": "administrador"}])");
}

// An account of the ledger; `extra` replaces or adds keys.
inline Json cuentaJson(const RutasLedger &r, const QString &id, const QString &parte,
                       const QString &estado, Json extra = Json::object())
{
    Json c{{r.claveCuenta, jsonDe(id)}, {"id_empresa", "e1"},  {r.claveParte, jsonDe(parte)},
           {"concepto", "Venta a crédito"}, {"monto_original", 1200}, {"monto_pagado", 200},
           {"saldo", 1000},            {"estado", jsonDe(estado)}};
    for (auto &[clave, valor] : extra.items())
        c[clave] = valor;
    return c;
}

inline Json cuentasNumeradas(const RutasLedger &r, int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(cuentaJson(r, QStringLiteral("a%1").arg(i), QStringLiteral("c1"), QStringLiteral("pendiente")));
    return lista;
}

// The text of the named label under `raiz`, empty when there is none.
inline QString textoDe(const QWidget *raiz, const char *nombre)
{
    const auto *etiqueta = raiz->findChild<QLabel *>(QString::fromLatin1(nombre));
    return etiqueta ? etiqueta->text() : QString();
}

inline CampoTexto *campo(QWidget *dialogo, const char *nombre)
{
    return dialogo->findChild<CampoTexto *>(QString::fromLatin1(nombre));
}

// Whether a field (or any widget) shows a label with exactly this text.
inline bool muestraTexto(const QWidget *w, const QString &texto)
{
    const auto etiquetas = w->findChildren<QLabel *>();
    for (const QLabel *e : etiquetas)
        if (e->text() == texto)
            return true;
    return false;
}

template <class Pagina> struct EscenaCuentas
{
    RutasLedger rutas;
    EntornoPagina e;
    std::unique_ptr<Pagina> pagina;

    explicit EscenaCuentas(RutasLedger r) : rutas(r) {}

    // The page open after its first load; `usuario` is the stored active user.
    bool abrir(const Json &cuentas, const Json &partes, const Json &resumen,
               std::optional<QString> usuario = QStringLiteral("u7"),
               const Json &usuarios = usuariosTienda())
    {
        e.servidor.responder("GET", rutas.cuentas, Respuesta::json(cuentas));
        e.servidor.responder("GET", rutas.partes, Respuesta::json(partes));
        e.servidor.responder("GET", "/usuarios/e1", Respuesta::json(usuarios));
        e.servidor.responder("GET", rutas.resumen, Respuesta::json(resumen));
        if (usuario)
            esperar(UserSession().guardar(*usuario, QStringLiteral("Ana")));
        pagina = std::make_unique<Pagina>(QStringLiteral("e1"));
        pagina->resize(1280, 900);
        pagina->show();
        return e.esperarCarga(*pagina);
    }

    // Until the page has loaded `n` times in all.
    bool esperarCargas(int n)
    {
        return QTest::qWaitFor([&] {
            return e.servidor.cuenta(rutas.cuentas, "GET") >= n && !pagina->ocupada();
        }, 20000);
    }

    // The payment dialog of the card at `indice` of the page on screen.
    DialogoGuardado *abrirPago(int indice)
    {
        TarjetaDesplegable *tarjeta = pagina->tarjetas().value(indice);
        if (!tarjeta)
            return nullptr;
        tarjeta->establecerExpandida(true);
        QPushButton *boton = tarjeta->findChild<QPushButton *>(QStringLiteral("botonPago"));
        if (!boton)
            return nullptr;
        boton->click();
        return esperarDialogo();
    }

    DialogoGuardado *abrirNueva()
    {
        pagina->botonNuevaCuenta()->click();
        return esperarDialogo();
    }

    DialogoGuardado *esperarDialogo()
    {
        QDialog *d = nullptr;
        if (!QTest::qWaitFor([&] { return (d = dialogoVisible(pagina.get())) != nullptr; }))
            return nullptr;
        return qobject_cast<DialogoGuardado *>(d);
    }

    QList<Solicitud> posts() const { return e.servidor.solicitudesA(Ruta::prefijo("/cx"), "POST"); }
};

} // namespace tvx::test
