/*
 * Asks the server for the companies, the backup state and the unresolved errors, and turns the
 * JSON answers into typed records. Each request awaits a GET from the shared client and then reads
 * the answer, through fromJson for the single backup object and through leerLista for the two
 * lists. Counts and sizes pass through enteroOpcional. The service keeps no data between calls,
 * and a failure reaches whoever awaits the task.
 */
#include "pages/admin/superadmin_service.h"

#include "core/models/lectura_modelos.h"
#include "core/network/api_service.h"
#include "core/utils/json.h"

#include <cmath>

namespace tvx {

namespace {

// Numbers here must be JSON numbers; an integer takes the whole part of a decimal (3.0 is 3).
std::optional<qint64> enteroOpcional(const Json &objeto, std::string_view clave)
{
    // This read settles whether there is a number at all; once it has found one, the key is known
    // to exist and the at() below cannot miss.
    const std::optional<double> numero = leerNumeroEstrictoOpcional(objeto, clave);
    if (!numero)
        return std::nullopt;
    // A JSON integer is taken directly, without the detour through double, which cannot hold each
    // whole number above 2^53. If it does not convert, the decimal path below decides.
    if (const Json &valor = objeto.at(std::string(clave)); valor.is_number_integer()) {
        if (const std::optional<qint64> entero = enteroDe(valor))
            return entero;
    }
    // Cuts towards zero: 3.9 becomes 3 and -3.9 becomes -3. The limit of 9.0e15 checked next lies
    // just under 2^53, about 9.007e15.
    const double entero = std::trunc(*numero);
    // Beyond what a qint64 holds exactly the number is no count at all.
    if (!std::isfinite(entero) || std::abs(entero) > 9.0e15)
        throw ErrorDecodificacion(QString::fromUtf8(clave.data(), qsizetype(clave.size())),
                                  QStringLiteral("entero fuera de rango"));
    // The range check has to come first, because converting a double that does not fit the integer
    // type is undefined.
    return static_cast<qint64>(entero);
}

} // namespace

EmpresaSuperAdmin EmpresaSuperAdmin::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json, "empresa");
    EmpresaSuperAdmin empresa;
    empresa.idEmpresa = leerTextoO(objeto, "id_empresa", QString());
    empresa.nombre = leerTextoO(objeto, "nombre", QString());
    empresa.emailAdmin = leerTextoOpcional(objeto, "email_admin");
    empresa.fechaRegistro = leerInstanteOpcional(objeto, "fecha_registro");
    // A missing user count is read as 0, so the table shows a number in that column.
    empresa.numeroUsuarios = enteroOpcional(objeto, "numero_usuarios").value_or(0);
    empresa.ultimoAcceso = leerInstanteOpcional(objeto, "ultimo_acceso");
    return empresa;
}

RegistroRespaldoItem RegistroRespaldoItem::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json, "ultimos_10");
    RegistroRespaldoItem item;
    item.exitoso = leerBandera(objeto, "exitoso");
    item.detalle = leerTextoOpcional(objeto, "detalle");
    // The size stays optional, which keeps an unknown size apart from one of 0 bytes.
    item.tamanoBytes = enteroOpcional(objeto, "tamano_bytes");
    item.creadoEn = leerInstante(objeto, "creado_en");
    return item;
}

EstadoRespaldos EstadoRespaldos::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json);
    EstadoRespaldos estado;
    // The date and the hours are read independently, so one can be present without the other;
    // AvisoRespaldos::de has a message of its own for a date without hours.
    estado.ultimoRespaldoExitoso = leerInstanteOpcional(objeto, "ultimo_respaldo_exitoso");
    estado.horasDesdeUltimoExitoso = leerNumeroEstrictoOpcional(objeto, "horas_desde_ultimo_exitoso");
    estado.ultimos10 = leerListaOpcional<RegistroRespaldoItem>(objeto, "ultimos_10");
    return estado;
}

RegistroErrorItem RegistroErrorItem::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json, "error");
    RegistroErrorItem error;
    error.idError = leerTextoO(objeto, "id_error", QString());
    error.origen = leerTextoO(objeto, "origen", QString());
    error.tipoExcepcion = leerTextoO(objeto, "tipo_excepcion", QString());
    error.ruta = leerTextoOpcional(objeto, "ruta");
    error.mensaje = leerTextoOpcional(objeto, "mensaje");
    // The default is 1 and not 0, since an error that is listed has happened at least once; the
    // panel draws no counter for 1.
    error.veces = enteroOpcional(objeto, "veces").value_or(1);
    error.primeraVez = leerInstante(objeto, "primera_vez");
    error.ultimaVez = leerInstante(objeto, "ultima_vez");
    return error;
}

QCoro::Task<QList<EmpresaSuperAdmin>> SuperAdminService::listarEmpresas()
{
    const Json respuesta = co_await ApiService::client().get(QStringLiteral("/superadmin/empresas"));
    co_return leerLista<EmpresaSuperAdmin>(respuesta);
}

QCoro::Task<EstadoRespaldos> SuperAdminService::obtenerEstadoRespaldos()
{
    const Json respuesta =
        co_await ApiService::client().get(QStringLiteral("/superadmin/respaldos"));
    co_return EstadoRespaldos::fromJson(respuesta);
}

QCoro::Task<QList<RegistroErrorItem>> SuperAdminService::listarErrores()
{
    OpcionesSolicitud opciones;
    // The server does the filtering. The panel counts the list it gets as the unresolved errors
    // and applies no filter of its own, so without this parameter its title could be wrong.
    opciones.consulta = {{QStringLiteral("solo_sin_resolver"), QStringLiteral("true")}};
    const Json respuesta =
        co_await ApiService::client().get(QStringLiteral("/superadmin/errores"), opciones);
    co_return leerLista<RegistroErrorItem>(respuesta);
}

} // namespace tvx
