// The small help button beside a search box or a form, and the dialog it opens: a title with the
// help icon, the text in a scrollable box and "Entendido". (The shell's section help is another,
// larger dialog.)
#pragma once

#include <QString>

class QDialog;
class QToolButton;
class QWidget;

namespace tvx {

// A compact help icon; its tooltip is "Ayuda sobre <titulo>" and a click opens
// mostrarAyudaPagina over the button's window.
QToolButton *botonAyuda(const QString &ayuda, const QString &titulo, QWidget *padre = nullptr);

// Opens the help dialog over `contexto` and returns at once; it deletes itself when closed.
// Paragraphs of `ayuda` are separated by blank lines.
QDialog *mostrarAyudaPagina(QWidget *contexto, const QString &ayuda, const QString &titulo);

} // namespace tvx
