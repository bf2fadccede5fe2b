/*
 * Runs a coroutine nobody awaits and reports what it throws. lanzarSinEsperar hands the task to
 * vigilar, which awaits it, copies any failure into text and sends that to enviarReporte with a
 * readable type name.
 */
#include "core/utils/lanzar_sin_esperar.h"

#include "core/utils/destino_reportes.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TVX_CXXABI 1
#endif

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

struct FallaCapturada
{
    QString mensaje;
    QString tipo;
};

// Call it only inside a catch block: elsewhere there is no current exception and it gives
// "desconocido".
QString tipoDeExcepcionActual()
{
#ifdef TVX_CXXABI
    if (const std::type_info *tipo = abi::__cxa_current_exception_type())
        return nombreLegibleDeTipo(*tipo);
#endif
    return u"desconocido"_s;
}

QCoro::Task<> vigilar(QCoro::Task<> tarea)
{
    // Holds text because the report is sent after the handler, when the exception may be gone.
    std::optional<FallaCapturada> falla;
    try {
        co_await std::move(tarea);
    } catch (const std::exception &e) {
        // typeid on the reference gives the thrown type, not std::exception.
        falla = FallaCapturada{QString::fromUtf8(e.what()), nombreLegibleDeTipo(typeid(e))};
    } catch (...) {
        falla = FallaCapturada{u"Excepción sin mensaje"_s, tipoDeExcepcionActual()};
    }
    if (falla)
        enviarReporte(falla->mensaje, falla->tipo);
}

} // namespace

QString nombreLegibleDeTipo(const std::type_info &tipo)
{
#ifdef TVX_CXXABI
    int estado = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free.
    std::unique_ptr<char, void (*)(void *)> legible(
        abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado), std::free);
    if (estado == 0 && legible)
        return QString::fromUtf8(legible.get());
#endif
    QString nombre = QString::fromUtf8(tipo.name());
    // MSVC writes "class tvx::X" / "struct tvx::X".
    for (const QString &prefijo : {u"class "_s, u"struct "_s}) {
        if (nombre.startsWith(prefijo))
            return nombre.mid(prefijo.size());
    }
    return nombre;
}

void lanzarSinEsperar(QCoro::Task<> tarea)
{
    vigilar(std::move(tarea)); // runs on by itself; the frame goes when it ends
}

} // namespace tvx
