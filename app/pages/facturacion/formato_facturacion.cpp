/*
 * Turns invoice data into the text and colours the tabs show, and builds the list frame they
 * share. The frame's two widgets are meant to alternate, and the caller decides which one is
 * visible.
 */
#include "pages/facturacion/formato_facturacion.h"

#include "core/utils/formato.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QString fechaFacturacion(const std::optional<QDateTime> &instante)
{
    // A missing date goes on as an invalid QDateTime, so the dash for unknown dates has a single
    // source.
    return formatearInstante(instante.value_or(QDateTime()), u"dd/MM/yy HH:mm"_s);
}

QString etiquetaEstadoFactura(const QString &estado)
{
    return estado.toUpper();
}

QColor colorEstadoFactura(const QString &estado)
{
    // The match is exact and case-sensitive: "timbrada" gets the success colour, "Timbrada" falls
    // through to light grey.
    if (estado == u"timbrada"_s)
        return QColor(colores::exito);
    if (estado == u"pendiente"_s)
        return QColor(colores::aviso);
    if (estado == u"cancelada"_s)
        return QColor(colores::grisPizarra);
    if (estado == u"error"_s)
        return QColor(colores::error);
    return QColor(colores::grisPizarraClaro);
}

QString textoEnviadaSinRespuesta()
{
    return u"La solicitud se envió al PAC; su resultado aparecerá en el Historial."_s;
}

ListaFacturacion armarListaFacturacion(QVBoxLayout *raiz, std::function<void()> redibujar)
{
    ListaFacturacion l;
    // Created without a parent; adding it to raiz gives it to the widget that holds the layout.
    l.vacio = crearEtiqueta(QString());
    l.vacio->setObjectName(u"textoVacio"_s);
    l.vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(l.vacio, QColor(colores::gris));
    raiz->addWidget(l.vacio, 1);

    l.lista = new ListaPaginada(std::move(redibujar), 10);
    raiz->addWidget(l.lista, 1);
    return l;
}

} // namespace tvx
