// How a write ended, decided in one place for every write the app makes. A 2xx is done even when
// its answer cannot be read; a failure after the request went out is unknown, never a refusal:
// the server may have kept it, so nothing may invite sending it again blindly.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace tvx {

enum class DesenlaceEscritura {
    hecha,
    hechaIlegible, // 2xx, but its answer could not be read; reported
    rechazada,     // an error answer (or a check before sending); mensaje says why
    desconocida,   // sent, then no answer of the server's: it may have been applied
    noEnviada,     // surely never left: refused, unreachable, cancelled before sending
};

struct ResultadoEscritura
{
    DesenlaceEscritura desenlace = DesenlaceEscritura::hecha;
    std::exception_ptr falla;      // null when done and read
    std::optional<int> statusCode; // of a refusal, or of a gateway's answer to a write
    QString mensaje;               // what a person reads; empty when done

    bool hecha() const
    {
        return desenlace == DesenlaceEscritura::hecha ||
               desenlace == DesenlaceEscritura::hechaIlegible;
    }
    bool desconocida() const { return desenlace == DesenlaceEscritura::desconocida; }
    // Answered with a status that is neither a refusal (4xx) nor a server failure (5xx), such as
    // a redirect: the answer says nothing of what became of the write.
    bool respuestaInesperada() const
    {
        return desenlace == DesenlaceEscritura::rechazada && statusCode &&
               (*statusCode < 400 || *statusCode > 599);
    }
    // Refused with a 4xx: the server kept nothing. After a 5xx it may have kept some of it.
    bool rechazadaSinEfecto() const
    {
        return desenlace == DesenlaceEscritura::rechazada && statusCode && *statusCode >= 400 &&
               *statusCode < 500;
    }

    // The one classifier of a write's failure (null: done).
    static ResultadoEscritura de(const std::exception_ptr &falla);
    // The same, reporting what is not the network's doing (an unreadable 2xx answer, a fault).
    static ResultadoEscritura deReportando(const std::exception_ptr &falla);

    // Whether a request may keep something on the server, so that losing its answer leaves its
    // outcome unknown. Reads keep nothing; nor do the sign-in steps, which only ask for a
    // session, nor an import's preview, which only reads the file.
    static bool puedeGuardar(const QString &metodo, const QString &ruta);
};

// What left a write without an answer to read.
enum class FaltaDeRespuesta {
    corte,         // the connection was cut
    tiempo,        // the server, or a gateway waiting for it, took too long
    intermediario, // a gateway answered in the server's place
    ilegible,      // the server answered, but its answer could not be read
};

// "No sabemos si se guardó…", with what happened and what to do about it.
QString mensajeResultadoDesconocido(FaltaDeRespuesta causa);
inline QString mensajeResultadoDesconocido(bool porTiempo = false)
{
    return mensajeResultadoDesconocido(porTiempo ? FaltaDeRespuesta::tiempo
                                                 : FaltaDeRespuesta::corte);
}

// Whether a failure is a write that went out without an answer (see ResultadoEscritura::de).
bool esResultadoDesconocido(const std::exception_ptr &falla);

// Runs a write and says how it ended; never throws. An unreadable 2xx answer, or a failure that
// is neither the request's nor its answer's, is reported here.
template <typename T> QCoro::Task<ResultadoEscritura> resultadoDe(QCoro::Task<T> pedido)
{
    std::exception_ptr falla;
    try {
        co_await std::move(pedido);
    } catch (...) {
        falla = std::current_exception();
    }
    co_return ResultadoEscritura::deReportando(falla);
}

// Runs a write whose answer the caller does not use: returns when it is done, readable or not;
// otherwise throws its failure on, for the page to show.
template <typename T> QCoro::Task<> escrituraHecha(QCoro::Task<T> pedido)
{
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(pedido));
    if (!resultado.hecha())
        std::rethrow_exception(resultado.falla);
}

} // namespace tvx
