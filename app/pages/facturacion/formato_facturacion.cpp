#include "pages/facturacion/formato_facturacion.h"

#include "core/utils/formato.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QString fechaFacturacion(const std::optional<QDateTime> &instante)
{
    return formatearInstante(instante.value_or(QDateTime()), u"dd/MM/yy HH:mm"_s);
}

QString etiquetaEstadoFactura(const QString &estado)
{
    return estado.toUpper();
}

QColor colorEstadoFactura(const QString &estado)
{
    if (estado == u"timbrada"_s)
        return QColor(0x22C55E);
    if (estado == u"pendiente"_s)
        return QColor(0xF59E0B);
    if (estado == u"cancelada"_s)
        return QColor(0x6B7280);
    if (estado == u"error"_s)
        return QColor(0xEF4444);
    return QColor(0x9CA3AF);
}

QString textoEnviadaSinRespuesta()
{
    return u"La solicitud se envió al PAC; su resultado aparecerá en el Historial."_s;
}

ListaFacturacion armarListaFacturacion(QVBoxLayout *raiz, std::function<void()> anterior,
                                       std::function<void()> siguiente)
{
    ListaFacturacion l;
    l.vacio = crearEtiqueta(QString());
    l.vacio->setObjectName(u"textoVacio"_s);
    l.vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(l.vacio, QColor(colores::gris));
    raiz->addWidget(l.vacio, 1);

    l.desplazable = new QScrollArea;
    l.desplazable->setWidgetResizable(true);
    l.desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->setSpacing(10);
    l.lista = new QVBoxLayout;
    l.lista->setSpacing(10);
    columna->addLayout(l.lista);
    l.paginacion =
        new ControlPaginacion(0, 0, 0, false, false, std::move(anterior), std::move(siguiente));
    columna->addWidget(l.paginacion);
    columna->addStretch(1);
    l.desplazable->setWidget(contenido);
    raiz->addWidget(l.desplazable, 1);
    return l;
}

} // namespace tvx
