#pragma once

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace tvx {

// Opens the dialog with open() and completes with its result once it finishes. Esc, the close
// button and a dialog destroyed before it finished all give QDialog::Rejected. The caller still
// owns the dialog; the result comes back on a later turn of the event loop, so the caller must
// check that its own page still exists before it touches it.
QCoro::Task<int> esperarDialogo(QDialog *dialogo);

// The window a dialog opens over; a hidden one (a dialog just closed) would take it down with it.
QWidget *ventanaVisible();

} // namespace tvx
