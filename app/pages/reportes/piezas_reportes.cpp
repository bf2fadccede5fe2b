#include "pages/reportes/piezas_reportes.h"

#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/tema.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QFrame *tarjetaReporte(QVBoxLayout **columna)
{
    auto *marco = new QFrame;
    marcarComoTarjeta(marco);
    *columna = new QVBoxLayout(marco);
    (*columna)->setContentsMargins(16, 14, 16, 14);
    (*columna)->setSpacing(10);
    return marco;
}

QLabel *tituloTarjetaReporte(const QString &texto)
{
    QLabel *l = crearEtiqueta(texto);
    l->setFont(fuente(tema::textoGrande, QFont::Bold));
    return l;
}

QFrame *tarjetaCifra(const QString &valor, const QString &etiqueta, std::optional<Icono> simbolo,
                     const QString &nombre)
{
    QVBoxLayout *columna = nullptr;
    QFrame *marco = tarjetaReporte(&columna);
    marco->setObjectName(nombre);
    if (simbolo) {
        auto *imagen = new QLabel;
        imagen->setPixmap(
            pixmapIcono(*simbolo, 22, QColor(colores::primario), marco->devicePixelRatioF()));
        columna->addWidget(imagen);
    }
    auto *v = new EtiquetaRecortada(valor);
    v->setObjectName(u"valor"_s);
    v->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(v);
    QLabel *e = crearEtiqueta(etiqueta);
    e->setObjectName(u"etiqueta"_s);
    colorearEtiqueta(e, QColor(colores::textoSecundario));
    columna->addWidget(e);
    return marco;
}

} // namespace tvx
