/*
 * Holds the steps of a page load that do not depend on the answer's type, for the `cargarEnPagina`
 * template to call around its await.
 */
#include "core/widgets/carga_en_pagina.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/widgets/estado_carga.h"

namespace tvx::detalle_carga {

int empezar(GuardiaCarga &guardia, EstadoCarga *estado)
{
    const int numero = guardia.iniciar();
    estado->mostrarCargando();
    return numero;
}

void mostrarFalla(EstadoCarga *estado, const std::exception_ptr &falla)
{
    reportarSalvoConexion(falla);
    estado->mostrarError(mensajeDeError(falla));
}

void mostrarContenidoSiCarga(EstadoCarga *estado)
{
    // Another state, such as one that `aplicar` chose, is left as it is.
    if (estado->estado() == EstadoCarga::Estado::cargando)
        estado->mostrarContenido();
}

} // namespace tvx::detalle_carga
