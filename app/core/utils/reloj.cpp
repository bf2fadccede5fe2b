/*
 * Reads the time through one replaceable function kept in a static, and uses the system clock
 * while that function is empty.
 */
#include "core/utils/reloj.h"

namespace tvx {

namespace {
std::function<QDateTime()> &relojActual()
{
    static std::function<QDateTime()> reloj;
    return reloj;
}
} // namespace

QDateTime ahoraUtc()
{
    if (const auto &reloj = relojActual())
        return reloj().toUTC();
    return QDateTime::currentDateTimeUtc();
}

void establecerRelojParaPruebas(std::function<QDateTime()> reloj)
{
    relojActual() = std::move(reloj);
}

} // namespace tvx
