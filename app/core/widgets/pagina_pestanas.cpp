#include "core/widgets/pagina_pestanas.h"

#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

PaginaPestanas::PaginaPestanas(Icono simbolo, const QString &titulo, QWidget *padre)
    : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(14);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *imagen = new QLabel;
    imagen->setPixmap(pixmapIcono(simbolo, 28, QColor(colores::primario), devicePixelRatioF()));
    banda->addWidget(imagen);
    auto *etiqueta = new EtiquetaRecortada(titulo);
    etiqueta->setObjectName(u"tituloPagina"_s);
    etiqueta->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(etiqueta, 1);
    columna->addLayout(banda);

    _pestanas = new PestanasFrescas;
    columna->addWidget(_pestanas, 1);
}

void PaginaPestanas::recargarConF5(std::function<void()> recargar)
{
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, std::move(recargar));
}

} // namespace tvx
