/*
 * Finds dialogs, buttons and fields in a widget tree and moves text in and out of them. The dialog
 * and button searches return null when nothing matches, while the card and contact helpers expect
 * their named or typed child to exist.
 */
#include "formularios_prueba.h"

#include "core/widgets/campo_texto.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/pagina_maestra.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tvx::test {

// The widget must be a descendant of the viewport, as mapTo requires. In a viewport 100 high, a
// widget 40 high at y = 70 ends at 110, so the answer is false.
bool enVistaEn(const QAbstractScrollArea *area, const QWidget *widget)
{
    const QWidget *vista = area->viewport();
    return vista->rect().contains(QRect(widget->mapTo(vista, QPoint(0, 0)), widget->size()));
}

QDialog *dialogoVisible(const QWidget *raiz)
{
    const auto dialogos = raiz->findChildren<QDialog *>();
    for (QDialog *d : dialogos)
        if (d->isVisible())
            return d;
    return nullptr;
}

// Goes through the application's top-level windows, so no root widget is needed.
QDialog *dialogoNombrado(const QString &nombre)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == nombre)
            return d;
    return nullptr;
}

QStringList textosCombo(const QComboBox *combo)
{
    QStringList textos;
    for (int i = 0; i < combo->count(); ++i)
        textos << combo->itemText(i);
    return textos;
}

// The match is exact, so an "&" marking a shortcut counts as part of the text.
QPushButton *botonConTexto(const QWidget *raiz, const QString &texto)
{
    const auto botones = raiz->findChildren<QPushButton *>();
    for (QPushButton *b : botones)
        if (b->text() == texto)
            return b;
    return nullptr;
}

QStringList nombresTarjetas(const PaginaMaestra &pagina)
{
    QStringList nombres;
    for (QWidget *tarjeta : pagina.tarjetasVisibles())
        nombres << tarjeta->findChild<EtiquetaLineas *>(u"nombre"_s)->texto();
    return nombres;
}

void escribirContacto(QDialog *dialogo, const QStringList &valores)
{
    // The shorter of the two lists ends the loop, so surplus values are ignored.
    const QList<CampoTexto *> &campos = dialogo->findChild<CamposContacto *>()->campos();
    for (qsizetype i = 0; i < valores.size() && i < campos.size(); ++i)
        campos.at(i)->establecerTexto(valores.at(i));
}

QStringList textosContacto(QDialog *dialogo)
{
    QStringList textos;
    for (const CampoTexto *campo : dialogo->findChild<CamposContacto *>()->campos())
        textos << campo->texto();
    return textos;
}

QMap<QString, QString> filasDetalle(const QDialog *dialogo)
{
    QMap<QString, QString> filas;
    for (const QWidget *fila : dialogo->findChildren<QWidget *>(u"fila"_s)) {
        // The first label of a row is its caption. A row without a label named "valor" is skipped,
        // and a repeated caption keeps the last value inserted.
        const QList<QLabel *> etiquetas = fila->findChildren<QLabel *>();
        const QLabel *valor = fila->findChild<QLabel *>(u"valor"_s);
        if (!etiquetas.isEmpty() && valor)
            filas.insert(etiquetas.first()->text(), valor->text());
    }
    return filas;
}

} // namespace tvx::test
