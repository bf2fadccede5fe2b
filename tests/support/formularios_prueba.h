// What the form tests share: finding the open dialog and its buttons, whether a field shows in
// a scrolling box, reading the names on the cards, and typing into the contact fields.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

namespace tvx {
class PaginaMaestra;
}

namespace tvx::test {

// The first visible dialog among the widget's children.
QDialog *dialogoVisible(const QWidget *raiz);
// The visible top-level dialog of that object name.
QDialog *dialogoNombrado(const QString &nombre);
// The entries of a combo box, in order.
QStringList textosCombo(const QComboBox *combo);
QPushButton *botonConTexto(const QWidget *raiz, const QString &texto);
// Whether the whole widget lies in the part of the box's content that shows.
bool enVistaEn(const QAbstractScrollArea *area, const QWidget *widget);
// The names on the cards of the page now on screen.
QStringList nombresTarjetas(const PaginaMaestra &pagina);
// Replaces the text of the contact fields in order (name, phone, e-mail, address, city, state,
// postal code); fewer values leave the rest as they are.
void escribirContacto(QDialog *dialogo, const QStringList &valores);
QStringList textosContacto(QDialog *dialogo);
// The detail dialog's rows on screen: caption to value.
QMap<QString, QString> filasDetalle(const QDialog *dialogo);

} // namespace tvx::test
