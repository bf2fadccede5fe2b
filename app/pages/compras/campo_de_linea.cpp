/*
 * Creates a text field tied to one member of one line, chosen by a member pointer, so the same
 * code serves each of the line's texts.
 */
#include "pages/compras/campo_de_linea.h"

namespace tvx {

CampoTexto *campoDeLinea(QList<CompraLine> *lineas, const QString &idProducto,
                         QString CompraLine::*texto, OpcionesCampoTexto opciones,
                         std::function<void()> alCambiar)
{
    const qsizetype i = CompraLine::indiceDe(*lineas, idProducto);
    if (i >= 0)
        opciones.texto = lineas->at(i).*texto;
    opciones.alCambiar = [lineas, idProducto, texto,
                          alCambiar = std::move(alCambiar)](const QString &escrito) {
        // Looked up on each change because removing a line shifts the others; typing for a removed
        // line is ignored.
        const qsizetype j = CompraLine::indiceDe(*lineas, idProducto);
        if (j < 0)
            return;
        (*lineas)[j].*texto = escrito;
        if (alCambiar)
            alCambiar();
    };
    return new CampoTexto(std::move(opciones));
}

} // namespace tvx
