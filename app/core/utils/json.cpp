/*
 * Parses and writes JSON and reads typed values out of it, turning shape mismatches into
 * ErrorDecodificacion. Readers go through requerido or opcional to find the key; the lenient ones
 * then pass the value to leerCon with a converter that returns nullopt for what it cannot read,
 * and the strict ones test the JSON type first. The converters themselves do not throw for an
 * unreadable value, so they can also be used alone. References and pointers handed back point into
 * the caller's JSON, which must outlive them and stay unmodified while they are in use.
 */
#include "core/utils/json.h"

#include "core/utils/entero_texto.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

// The definition behind the header's extern template; without it the units relying on that
// declaration would not link.
template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace tvx {

namespace {

QString nombre(std::string_view clave)
{
    return QString::fromUtf8(clave.data(), qsizetype(clave.size()));
}

// Being noreturn, it lets callers use the value straight after the check, as requerido does with
// its iterator.
[[noreturn]] void fallar(std::string_view clave, const QString &motivo)
{
    throw ErrorDecodificacion(nombre(clave), motivo);
}

QString tipoDe(const Json &valor)
{
    return QString::fromUtf8(valor.type_name());
}

} // namespace

// The two-argument arg fills both places in one pass, so a "%2" inside the key is not taken for a
// placeholder. The key and reason are also kept apart for callers that need them separately.
ErrorDecodificacion::ErrorDecodificacion(const QString &clave, const QString &motivo)
    : std::runtime_error(
          QString(QStringLiteral("Respuesta ilegible en \"%1\": %2").arg(clave, motivo))
              .toStdString()),
      _clave(clave), _motivo(motivo)
{
}

Json parsearJson(const QByteArray &bytes)
{
    // The last argument turns parser exceptions off: bad text comes back as a discarded value,
    // which becomes the same error type the readers throw.
    Json valor = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (valor.is_discarded())
        throw ErrorDecodificacion(QStringLiteral("respuesta"), QStringLiteral("JSON mal formado"));
    return valor;
}

QByteArray serializarJson(const Json &valor)
{
    // Invalid UTF-8 in a string is replaced rather than thrown at the caller.
    return QByteArray::fromStdString(valor.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json jsonDe(const QString &texto)
{
    return Json(texto.toStdString());
}

Json jsonDe(const std::optional<QString> &texto)
{
    return texto ? jsonDe(*texto) : Json(nullptr);
}

Json jsonDe(const QStringList &textos)
{
    Json lista = Json::array();
    for (const QString &t : textos)
        lista.push_back(t.toStdString());
    return lista;
}

std::optional<QString> formaTexto(const Json &valor)
{
    switch (valor.type()) {
    case Json::value_t::string:
        return QString::fromStdString(valor.get_ref<const std::string &>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
    case Json::value_t::boolean:
        return QString::fromStdString(valor.dump());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> enteroDe(const Json &valor)
{
    if (valor.is_number_integer()) {
        // is_number_integer is also true for unsigned values, and get<qint64> would wrap one above
        // 9223372036854775807 to a negative number.
        if (valor.is_number_unsigned()
            && valor.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return valor.get<qint64>();
    }
    // A decimal is refused even when whole: 5.0 gives nothing, while the string "5" gives 5.
    if (!valor.is_string())
        return std::nullopt;
    return enteroDeTexto(valor.get_ref<const std::string &>());
}

std::optional<qint64> enteroDeTexto(std::string_view vista)
{
    if (vista.empty())
        return std::nullopt;
    const char *inicio = vista.data();
    const char *fin = vista.data() + vista.size();
    // from_chars does not accept a leading "+", so it is stepped over here.
    if (*inicio == '+')
        ++inicio;
    qint64 resultado = 0;
    auto [ptr, ec] = std::from_chars(inicio, fin, resultado);
    // The whole text must be used: "12a" stops at the "a", so ptr is short of fin. A number beyond
    // qint64 sets ec, and a lone "+" leaves nothing to read.
    if (ec != std::errc() || ptr != fin || inicio == fin)
        return std::nullopt;
    return resultado;
}

namespace {

std::optional<double> decimalSegunPatron(const QString &texto, const QRegularExpression &patron)
{
    QString limpio = texto.trimmed();
    if (!patron.match(limpio).hasMatch())
        return std::nullopt;
    limpio.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = limpio.toDouble(&ok);
    if (!ok || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// A JSON number is taken as it is and only strings go through leerTexto, so the callers differ
// just in the text they accept. Booleans and null give nothing.
std::optional<double> numeroOTexto(const Json &valor,
                                   std::optional<double> (*leerTexto)(const QString &))
{
    if (valor.is_number())
        return valor.get<double>();
    if (valor.is_string())
        return leerTexto(QString::fromStdString(valor.get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<double> decimalConPunto(const QString &texto)
{
    // Takes "12." and ".5", but not "." alone, a comma or an exponent.
    static const QRegularExpression patron(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return decimalSegunPatron(texto, patron);
}

std::optional<double> decimalConExponente(const QString &texto)
{
    static const QRegularExpression patron(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return decimalSegunPatron(texto, patron);
}

} // namespace

std::optional<double> parsearDecimal(const QString &texto)
{
    static const QRegularExpression patron(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    // "1,500" is a thousand and a half to a cashier and one and a half to "12,5": with two
    // meanings it has none.
    static const QRegularExpression milesConComa(QStringLiteral(",\\d{3}$"));
    // Exactly three digits after a final comma are refused, so "0,125" gives nothing too, while
    // "12,5" reads as 12.5 and "1.500" as 1.5. The text is trimmed here as well, or a trailing
    // blank would hide the match.
    if (milesConComa.match(texto.trimmed()).hasMatch())
        return std::nullopt;
    return decimalSegunPatron(texto, patron);
}

std::optional<double> decimalDe(const Json &valor)
{
    return numeroOTexto(valor, parsearDecimal);
}

std::optional<double> importeDe(const Json &valor)
{
    return numeroOTexto(valor, decimalConPunto);
}

std::optional<double> decimalReporteDe(const Json &valor)
{
    // numeroOTexto returns a JSON number without a finite check, so one is needed here besides the
    // check made on strings.
    const auto numero = numeroOTexto(valor, decimalConExponente);
    // "1e400" overflows to infinity, which no report holds.
    return numero && std::isfinite(*numero) ? numero : std::nullopt;
}

// Missing and null are reported with different reasons. The result refers into objeto, so do not
// pass a temporary and keep the reference.
const Json &requerido(const Json &objeto, std::string_view clave)
{
    if (!objeto.is_object())
        fallar(clave, QStringLiteral("se esperaba un objeto, llegó %1").arg(tipoDe(objeto)));
    auto it = objeto.find(clave);
    if (it == objeto.end())
        fallar(clave, QStringLiteral("falta la clave"));
    if (it->is_null())
        fallar(clave, QStringLiteral("el valor es nulo"));
    return *it;
}

// Missing and null are the same to the caller, but an objeto that is not an object still throws:
// optional applies to the key, not to its container.
const Json *opcional(const Json &objeto, std::string_view clave)
{
    if (!objeto.is_object())
        fallar(clave, QStringLiteral("se esperaba un objeto, llegó %1").arg(tipoDe(objeto)));
    auto it = objeto.find(clave);
    if (it == objeto.end() || it->is_null())
        return nullptr;
    return &*it;
}

namespace {

// Turns a converter's nullopt into an error naming the key, what was expected and the JSON type
// that came. With {"total": "abc"}, leerDecimal reports "total", "se esperaba un número, llegó
// string". Callers resolve the key first, so a missing one is reported as missing and not as a
// wrong type.
template<typename T, typename F>
T leerCon(const Json &valor, std::string_view clave, F convertir, const char *esperado)
{
    auto resultado = convertir(valor);
    if (!resultado)
        fallar(clave, QStringLiteral("se esperaba %1, llegó %2")
                          .arg(QString::fromUtf8(esperado), tipoDe(valor)));
    return *resultado;
}

} // namespace

QString leerTexto(const Json &objeto, std::string_view clave)
{
    return leerCon<QString>(requerido(objeto, clave), clave, formaTexto, "un texto");
}

std::optional<QString> leerTextoOpcional(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    if (!valor)
        return std::nullopt;
    return leerCon<QString>(*valor, clave, formaTexto, "un texto");
}

// The default stands in for a missing or null key only; an object or a list under the key still
// throws. leerDecimalO and leerEnteroO follow the same rule.
QString leerTextoO(const Json &objeto, std::string_view clave, const QString &porDefecto)
{
    return leerTextoOpcional(objeto, clave).value_or(porDefecto);
}

double leerDecimal(const Json &objeto, std::string_view clave)
{
    return leerCon<double>(requerido(objeto, clave), clave, decimalDe, "un número");
}

std::optional<double> leerDecimalOpcional(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    if (!valor)
        return std::nullopt;
    return leerCon<double>(*valor, clave, decimalDe, "un número");
}

double leerDecimalO(const Json &objeto, std::string_view clave, double porDefecto)
{
    return leerDecimalOpcional(objeto, clave).value_or(porDefecto);
}

// "12,50" throws here, while leerDecimal reads it as 12.5.
double leerImporte(const Json &objeto, std::string_view clave)
{
    return leerCon<double>(requerido(objeto, clave), clave, importeDe, "un importe");
}

qint64 leerEntero(const Json &objeto, std::string_view clave)
{
    return leerCon<qint64>(requerido(objeto, clave), clave, enteroDe, "un entero");
}

std::optional<qint64> leerEnteroOpcional(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    if (!valor)
        return std::nullopt;
    return leerCon<qint64>(*valor, clave, enteroDe, "un entero");
}

qint64 leerEnteroO(const Json &objeto, std::string_view clave, qint64 porDefecto)
{
    return leerEnteroOpcional(objeto, clave).value_or(porDefecto);
}

// The string "true" and the number 1 read as false without an error; only an objeto that is not an
// object throws, through opcional.
bool leerBandera(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    return valor && valor->is_boolean() && valor->get<bool>();
}

bool leerBanderaO(const Json &objeto, std::string_view clave, bool siFalta)
{
    if (!objeto.is_object())
        fallar(clave, QStringLiteral("se esperaba un objeto, llegó %1").arg(tipoDe(objeto)));
    // Tests for the key itself, not for a usable value: a key present with null goes on to
    // leerBandera and reads as false even when siFalta is true.
    if (!objeto.contains(clave))
        return siFalta;
    return leerBandera(objeto, clave);
}

// The number 5 is refused here, where leerTexto would give "5".
QString leerCadenaEstricta(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    if (!valor.is_string())
        fallar(clave, QStringLiteral("se esperaba un texto, llegó %1").arg(tipoDe(valor)));
    return QString::fromStdString(valor.get_ref<const std::string &>());
}

std::optional<QString> leerCadenaEstrictaOpcional(const Json &objeto, std::string_view clave)
{
    // opcional only decides whether there is something to read; the strict reader then looks the
    // key up again and makes the type check. The other strict optional readers work the same way.
    if (!opcional(objeto, clave))
        return std::nullopt;
    return leerCadenaEstricta(objeto, clave);
}

qint64 leerEnteroEstricto(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    // Stops "5", which enteroDe would accept. What is left is an integer, so the only way enteroDe
    // can still fail is a value above the qint64 maximum, which is why the next error speaks of
    // range.
    if (!valor.is_number_integer())
        fallar(clave, QStringLiteral("se esperaba un entero, llegó %1").arg(tipoDe(valor)));
    auto entero = enteroDe(valor);
    if (!entero)
        fallar(clave, QStringLiteral("entero fuera de rango"));
    return *entero;
}

std::optional<qint64> leerEnteroEstrictoOpcional(const Json &objeto, std::string_view clave)
{
    if (!opcional(objeto, clave))
        return std::nullopt;
    return leerEnteroEstricto(objeto, clave);
}

bool leerBooleanoEstricto(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    if (!valor.is_boolean())
        fallar(clave, QStringLiteral("se esperaba true o false, llegó %1").arg(tipoDe(valor)));
    return valor.get<bool>();
}

std::optional<bool> leerBooleanoEstrictoOpcional(const Json &objeto, std::string_view clave)
{
    if (!opcional(objeto, clave))
        return std::nullopt;
    return leerBooleanoEstricto(objeto, clave);
}

double leerNumeroEstricto(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    // Integers pass as well as decimals, so 3 reads as 3.0; numeric strings do not.
    if (!valor.is_number())
        fallar(clave, QStringLiteral("se esperaba un número, llegó %1").arg(tipoDe(valor)));
    return valor.get<double>();
}

std::optional<double> leerNumeroEstrictoOpcional(const Json &objeto, std::string_view clave)
{
    if (!opcional(objeto, clave))
        return std::nullopt;
    return leerNumeroEstricto(objeto, clave);
}

// Returns a reference into objeto rather than a copy of the list.
const Json &leerListaEstricta(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    if (!valor.is_array())
        fallar(clave, QStringLiteral("se esperaba una lista, llegó %1").arg(tipoDe(valor)));
    return valor;
}

const Json &leerObjetoEstricto(const Json &objeto, std::string_view clave)
{
    const Json &valor = requerido(objeto, clave);
    if (!valor.is_object())
        fallar(clave, QStringLiteral("se esperaba un objeto, llegó %1").arg(tipoDe(valor)));
    return valor;
}

// There is no key at this level, so contexto takes its place in the error.
const Json &comoObjeto(const Json &valor, std::string_view contexto)
{
    if (!valor.is_object())
        fallar(contexto, QStringLiteral("se esperaba un objeto, llegó %1").arg(tipoDe(valor)));
    return valor;
}

const Json &comoLista(const Json &valor, std::string_view contexto)
{
    if (!valor.is_array())
        fallar(contexto, QStringLiteral("se esperaba una lista, llegó %1").arg(tipoDe(valor)));
    return valor;
}

QStringList leerListaTexto(const Json &lista, std::string_view contexto)
{
    QStringList resultado;
    // One null, object or list among the items fails the whole call, and the error names contexto,
    // not the item's position.
    for (const Json &item : comoLista(lista, contexto))
        resultado.append(leerCon<QString>(item, contexto, formaTexto, "un texto"));
    return resultado;
}

QList<QPair<QString, QString>> leerEntradasCatalogo(const Json &catalogos, std::string_view clave)
{
    QList<QPair<QString, QString>> entradas;
    // Unlike the other readers, a wrong shape does not throw here: even a catalogos that is not an
    // object gives an empty list.
    if (!catalogos.is_object())
        return entradas;
    const auto miembro = catalogos.find(clave);
    if (miembro == catalogos.end() || !miembro->is_object())
        return entradas;
    for (const auto &[codigo, descripcion] : miembro->items())
        entradas.append({deStd(codigo), formaTexto(descripcion).value_or(QString())});
    return entradas;
}

} // namespace tvx
