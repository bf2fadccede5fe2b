// The JSON layer every model reads and writes through. nlohmann's ordered_json keeps integers
// apart from decimals and keeps key order, which request bodies and stored records rely on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/utils/json_fwd.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

// Compiled once, in json.cpp: without this every unit instantiates and emits its own copy of
// the members it uses, which unoptimised builds pay for in full.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace tvx {

// A JSON answer or record that does not have the shape its model needs.
class ErrorDecodificacion : public std::runtime_error
{
public:
    ErrorDecodificacion(const QString &clave, const QString &motivo);
    const QString &clave() const { return _clave; }
    const QString &motivo() const { return _motivo; }

private:
    QString _clave;
    QString _motivo;
};

// ---- text and bytes -------------------------------------------------------------------------
Json parsearJson(const QByteArray &bytes); // throws ErrorDecodificacion on malformed text
QByteArray serializarJson(const Json &valor);
inline std::string aStd(const QString &texto) { return texto.toStdString(); }
inline QString deStd(const std::string &texto) { return QString::fromStdString(texto); }
Json jsonDe(const QString &texto);                     // a JSON string
Json jsonDe(const std::optional<QString> &texto);      // a JSON string or null
Json jsonDe(const QStringList &textos);                // a JSON list of strings

// The text form of a scalar: a string as is, an integer in digits, a decimal in its shortest
// form keeping ".0" (100.0), true/false. Null, objects and lists have none.
std::optional<QString> formaTexto(const Json &valor);
// Integer and decimal readings of a value in text form (a number or a numeric string).
std::optional<qint64> enteroDe(const Json &valor);
std::optional<double> decimalDe(const Json &valor);
// An amount the server sends: a JSON number or a numeric string with "." as the point. Unlike
// decimalDe it refuses ",", so a grouped "1,200" never reads as 1.2.
std::optional<double> importeDe(const Json &valor);
// The reports' reading of an amount: like decimalDe, but blanks around the text and exponent
// form ("1e3") are taken; a decimal comma, NaN and infinities are not.
std::optional<double> decimalReporteDe(const Json &valor);
// Decimal text typed by a person or sent by the server: "," may be the decimal point; refuses
// NaN, infinities, exponents and anything else that is not a plain number.
std::optional<double> parsearDecimal(const QString &texto);

// ---- lenient readers: values in their text form ---------------------------------------------
// A missing, null or unreadable required key throws ErrorDecodificacion naming the key.
// Optional readers give nullopt for a missing or null key and throw for an unreadable one.
const Json &requerido(const Json &objeto, std::string_view clave);
const Json *opcional(const Json &objeto, std::string_view clave); // null for missing or null

QString leerTexto(const Json &objeto, std::string_view clave);
std::optional<QString> leerTextoOpcional(const Json &objeto, std::string_view clave);
QString leerTextoO(const Json &objeto, std::string_view clave, const QString &porDefecto);
double leerDecimal(const Json &objeto, std::string_view clave);
std::optional<double> leerDecimalOpcional(const Json &objeto, std::string_view clave);
double leerDecimalO(const Json &objeto, std::string_view clave, double porDefecto);
double leerImporte(const Json &objeto, std::string_view clave); // by importeDe
qint64 leerEntero(const Json &objeto, std::string_view clave);
std::optional<qint64> leerEnteroOpcional(const Json &objeto, std::string_view clave);
qint64 leerEnteroO(const Json &objeto, std::string_view clave, qint64 porDefecto);
// True only for the JSON true; anything else, missing included, is false.
bool leerBandera(const Json &objeto, std::string_view clave);
// Like leerBandera, but a missing key gives the default.
bool leerBanderaO(const Json &objeto, std::string_view clave, bool siFalta);

// ---- strict readers: the JSON type itself must match ----------------------------------------
QString leerCadenaEstricta(const Json &objeto, std::string_view clave);
std::optional<QString> leerCadenaEstrictaOpcional(const Json &objeto, std::string_view clave);
qint64 leerEnteroEstricto(const Json &objeto, std::string_view clave);
std::optional<qint64> leerEnteroEstrictoOpcional(const Json &objeto, std::string_view clave);
bool leerBooleanoEstricto(const Json &objeto, std::string_view clave);
std::optional<bool> leerBooleanoEstrictoOpcional(const Json &objeto, std::string_view clave);
double leerNumeroEstricto(const Json &objeto, std::string_view clave);
std::optional<double> leerNumeroEstrictoOpcional(const Json &objeto, std::string_view clave);
const Json &leerListaEstricta(const Json &objeto, std::string_view clave);
const Json &leerObjetoEstricto(const Json &objeto, std::string_view clave);

// The whole value must be an object / a list.
const Json &comoObjeto(const Json &valor, std::string_view contexto = "respuesta");
const Json &comoLista(const Json &valor, std::string_view contexto = "respuesta");

// Each item read by T::fromJson; one bad item fails the whole list.
template<typename T>
QList<T> leerLista(const Json &lista, std::string_view contexto = "respuesta")
{
    const Json &arreglo = comoLista(lista, contexto);
    QList<T> resultado;
    resultado.reserve(qsizetype(arreglo.size()));
    for (const Json &item : arreglo)
        resultado.append(T::fromJson(comoObjeto(item, contexto)));
    return resultado;
}

// A list whose items are read in their text form.
QStringList leerListaTexto(const Json &lista, std::string_view contexto);
// The (code, description) entries of the catalogue `clave` inside `catalogos`, an object of
// code to description, in the server's order. A member that is missing, null or not an object
// reads as an empty catalogue, and a description that is not a scalar as empty text.
QList<QPair<QString, QString>> leerEntradasCatalogo(const Json &catalogos, std::string_view clave);

} // namespace tvx
