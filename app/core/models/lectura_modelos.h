// Reading rules the models share beyond the JSON layer's own readers.
#pragma once

#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>
#include <string_view>

namespace tvx {

// A list key: empty when missing or null; otherwise a list whose items are each read by
// T::fromJson, one bad item failing the whole list.
template <typename T> QList<T> leerListaOpcional(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    return valor ? leerLista<T>(*valor, clave) : QList<T>();
}

// Integer and decimal keys that fall back to their default when missing, null or unreadable.
inline qint64 leerEnteroTolerante(const Json &objeto, std::string_view clave, qint64 porDefecto)
{
    const Json *valor = opcional(objeto, clave);
    return valor ? enteroDe(*valor).value_or(porDefecto) : porDefecto;
}

inline std::optional<double> leerDecimalTolerante(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    return valor ? decimalDe(*valor) : std::nullopt;
}

// A text key that must be a JSON string when present.
inline QString leerCadenaEstrictaO(const Json &objeto, std::string_view clave,
                                   const QString &porDefecto = {})
{
    return leerCadenaEstrictaOpcional(objeto, clave).value_or(porDefecto);
}

// An id the server always sends; a missing or null one reads as the text "null", as the stock
// records have always shown it.
inline QString leerIdTexto(const Json &objeto, std::string_view clave)
{
    return leerTextoO(objeto, clave, QStringLiteral("null"));
}

// Server instants, read with parsearFechaUtc.
inline std::optional<QDateTime> leerInstanteOpcional(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    if (!valor)
        return std::nullopt;
    QDateTime instante = parsearFechaUtc(*valor);
    return instante.isValid() ? std::optional<QDateTime>(instante) : std::nullopt;
}

// The moment of reading when missing or unreadable.
inline QDateTime leerInstanteOAhora(const Json &objeto, std::string_view clave)
{
    return leerInstanteOpcional(objeto, clave).value_or(ahoraUtc());
}

inline QDateTime leerInstante(const Json &objeto, std::string_view clave)
{
    QDateTime instante = parsearFechaUtc(requerido(objeto, clave));
    if (!instante.isValid())
        throw ErrorDecodificacion(QString::fromUtf8(clave.data(), qsizetype(clave.size())),
                                  QStringLiteral("fecha ilegible"));
    return instante;
}

// Report amounts (decimalReporteDe): required, or none when missing, null or not a number.
double leerMonto(const Json &objeto, std::string_view clave);
std::optional<double> leerMontoSiHay(const Json &objeto, std::string_view clave);

// A calendar day "2024-05-31"; a date-time without zone is taken for its date alone.
QDate leerDia(const Json &objeto, std::string_view clave);

// A list key that must be there, each item read by T::fromJson.
template <typename T> QList<T> leerListaRequerida(const Json &objeto, std::string_view clave)
{
    return leerLista<T>(requerido(objeto, clave), clave);
}

} // namespace tvx
