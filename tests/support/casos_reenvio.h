// The writes of every page's save dialogs and forms, each over a fake server whose reads show
// the write once it was applied, and what the resend tests check of them.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/guardia_reenvio.h"
#include "servidor_falso.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace tvx::test {

// When the server made a record the write added: after the send left, as a server stamps it.
std::string hechoTrasElEnvio();

// What the reload after the write shows.
enum class Recarga {
    conLaEscritura, // the server applied it
    sinLaEscritura, // it never reached the data
    fallida,        // the reload itself fails: nothing can be told
};

// One write of one page: the page and its dialog or form open and filled, over a server whose
// reads show the write once it was applied.
struct Caso
{
    Recarga recarga = Recarga::conLaEscritura;
    std::shared_ptr<bool> aplicada = std::make_shared<bool>(false);
    std::shared_ptr<bool> enviada = std::make_shared<bool>(false);
    // The write refused at once with this status instead.
    int rechazo = 0;

    virtual ~Caso() = default;
    virtual ServidorFalso &servidor() const = 0;
    virtual bool abrir() = 0;
    virtual QPushButton *boton() const = 0;
    virtual GuardiaReenvio *guardia() const = 0;
    // Null for a form on the page.
    virtual QDialog *dialogo() const { return nullptr; }
    virtual int escrituras() const = 0;
    // What the dialog shows of the data, and what it must show after the reload.
    virtual QString figuras() const { return {}; }
    virtual QString figurasRecargadas() const { return {}; }
    // A form on the page tells its outcome in its own words.
    virtual QString mensaje() const { return {}; }
    // What the page says once a dialog closed (none where it is not checked here).
    virtual std::optional<QString> mensajePagina() const { return std::nullopt; }
    virtual bool formularioVacio() const { return false; }
    // Whether the reload can tell that the write landed; otherwise a new send always asks.
    virtual bool reconocible() const { return true; }
    // Whether the dialog closes once the reload shows the write (a pairing stays open: the
    // device's code never reached this PC).
    virtual bool cierraAlGuardarse() const { return true; }
    // Opens the dialog anew on the same page, filled as `abrir` filled it; false where the case
    // has no such dialog.
    virtual bool reabrir() { return false; }
    // Closes the dialog as the person would without saving.
    virtual void cerrar()
    {
        if (QDialog *d = dialogo())
            d->reject();
    }

    // The write's answer; applied unless the data must not show it.
    Respondedor escritura(Respuesta respuesta)
    {
        if (rechazo)
            respuesta = Respuesta::error(rechazo, QStringLiteral("No se puede registrar así"));
        return [aplicada = aplicada, enviada = enviada, recarga = recarga,
                respuesta](const Solicitud &) {
            *enviada = true;
            if (recarga == Recarga::conLaEscritura)
                *aplicada = true;
            return respuesta;
        };
    }
    // A read: `antes` or `despues` by whether the write was applied; a failure after it was
    // sent when the reload must fail.
    Respondedor lectura(Json antes, Json despues)
    {
        return [aplicada = aplicada, enviada = enviada, recarga = recarga, antes,
                despues](const Solicitud &) {
            if (recarga == Recarga::fallida && *enviada)
                return Respuesta::error(500, QStringLiteral("Falla interna"));
            return Respuesta::json(*aplicada ? despues : antes);
        };
    }
};

// The case of that name, or none.
std::unique_ptr<Caso> crearCaso(const QString &nombre);
// One kind of write each.
std::unique_ptr<Caso> crearCasoVentas(const QString &nombre);
std::unique_ptr<Caso> crearCasoCompras(const QString &nombre);
std::unique_ptr<Caso> crearCasoCotizaciones(const QString &nombre);
std::unique_ptr<Caso> crearCasoContactos(const QString &nombre);

inline const QStringList kCasos{QStringLiteral("devolución parcial"),
                                QStringLiteral("cancelación"),
                                QStringLiteral("abono por cobrar"),
                                QStringLiteral("pago por pagar"),
                                QStringLiteral("cuenta por cobrar"),
                                QStringLiteral("cuenta por pagar"),
                                QStringLiteral("compra"),
                                QStringLiteral("recepción"),
                                QStringLiteral("orden de compra"),
                                QStringLiteral("cliente"),
                                QStringLiteral("proveedor"),
                                QStringLiteral("cotización"),
                                QStringLiteral("garantía"),
                                QStringLiteral("entrega"),
                                QStringLiteral("usuario"),
                                QStringLiteral("emparejamiento"),
                                QStringLiteral("importación"),
                                QStringLiteral("ajuste"),
                                QStringLiteral("producto"),
                                QStringLiteral("cobro de casco"),
                                QStringLiteral("cobro de casco, todas las ventas"),
                                QStringLiteral("dictamen"),
                                QStringLiteral("resolución de garantía")};

// A device as the server lists it.
Json dispositivoEmparejado(const char *id, const char *nombre,
                           std::string creado = "2026-01-10T15:00:00");

// The time zone, and the later look left to the tests (mirarOtraVez), never to the clock.
void prepararPruebasDeReenvio();

// The question before a new send, once it is on screen.
QDialog *pregunta(QWidget *ventana);

// The write shown by the reload: the dialog closed as saved and its page, or the form, says
// "Sí se guardó"; it went out once.
void comprobarGuardada(const Caso &c, const QPointer<QDialog> &dialogo, bool conDialogo);

// The dialog of that kind on screen over `padre`, if any.
template <class D> D *abiertoDe(QWidget *padre)
{
    for (D *d : padre->findChildren<D *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The last thing a guard said about its write.
QString ultimoAviso(const QSignalSpy &avisos);

// One write whose answer never comes, from the click to the dialog or form's last state.
void probarSinRespuesta(const QString &caso, ServidorFalso::Entrega entrega, Recarga recarga,
                        bool conRaton = false);

} // namespace tvx::test

Q_DECLARE_METATYPE(tvx::Reconocimiento)
