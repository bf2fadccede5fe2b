/*
 * Classifies a stored exception by rethrowing it and seeing which handler catches it; the pointer
 * must not be null.
 */
#include "core/network/escritura_hecha.h"

#include "core/network/network_exception.h"

namespace tvx {

bool esFallaDelPedido(const std::exception_ptr &falla)
{
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorHttp &) {
        return true;
    } catch (const NetworkException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tvx
