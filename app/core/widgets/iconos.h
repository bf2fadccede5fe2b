#pragma once

#include "core/widgets/tema.h"

#include <QIcon>
#include <QPixmap>

#include <functional>

class QPainter;

namespace tvx {

// The app's own line icons, drawn at any size in one colour.
enum class Icono {
    dashboard,
    puntoDeVenta,
    documento,
    recibo,
    cartera,
    pagos,
    caja,
    personas,
    camion,
    gafete,
    engrane,
    categoria,
    usuarioVerificado,
    graficaBarras,
    devolucion,
    escudo,
    panelAdmin,
    historial,
    negocio,
    tienda,
    info,
    ayuda,
    chevronIzquierda,
    chevronDerecha,
    cerrar,
    advertencia,
    error,
    exito,
    tendenciaAlza,
    candado,
    buscar,
    refrescar,
    persona,
    cerrarSesion,
    cambiarUsuario,
    menu,
    agregar,
    editar,
    eliminar,
    correo,
    impresora,
    ojo,
    ojoTachado,
    bandejaVacia,
    sinConexion,
    cohete,
    circuloVacio,
    agregarPersona,
    correoNoLeido,
    enlaceRoto,
    agregarEnlace,
    guardar,
    dispositivos,
    codigoQr,
    teclado,
    escudoCheck,
    escudoApagado,
    telefono,
    computadora,
    llave,
    copiar,
    etiquetaPrecio,
    laptop,
    wifi,
    subir,
    filtro,
    escaner,
    relojArena,
    ubicacion,
    etiqueta,
    chevronArriba,
    chevronAbajo,
    limpiar,
    calendario,
    hoy,
    tendenciaBaja,
};

// A picture drawn once per key and kept in the app's pixmap cache: `pintar` gets a painter on a
// transparent pixmap of `tamano` logical pixels at `escala`. An empty size gives no picture.
QPixmap pixmapPintado(const QString &clave, const QSize &tamano, qreal escala,
                      const std::function<void(QPainter *)> &pintar);

// Disabled states draw the colour at 38 % opacity.
QIcon icono(Icono cual, const QColor &color = QColor(colores::textoSecundario));
QPixmap pixmapIcono(Icono cual, int tamanoPx, const QColor &color, qreal escala = 1.0);
// The "$" before an amount, as a field's leading icon: the field keeps room for it, so it
// never covers what is typed.
QIcon iconoPesos();

} // namespace tvx
