/*
 * Asks for an e-mail address in a small modal form and hands it back to the coroutine that wanted
 * it. pedir() creates the dialog, waits for it to close and copies the address out before
 * scheduling its deletion. The button and Enter both go through enviar(), which either shows the
 * error and leaves the dialog open, or stores the trimmed text and accepts.
 */
#include "pages/ventas/dialogo_enviar_recibo.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/piezas_ventas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

DialogoEnviarRecibo::DialogoEnviarRecibo(const QString &correoInicial, QWidget *padre)
    : QDialog(padre)
{
    setObjectName(u"dialogoEnviarRecibo"_s);
    const int ancho = dialogMaxWidth(padre, 380);

    QVBoxLayout *columna = armarDialogo(this, u"Enviar recibo por correo"_s);

    auto *pregunta = crearEtiqueta(u"¿A qué correo se manda el recibo de esta venta?"_s, this);
    colorearTexto(pregunta, QColor(colores::textoSecundario));
    pregunta->setFixedWidth(ancho);
    columna->addWidget(pregunta);

    _campo = new QLineEdit(correoInicial);
    _campo->setObjectName(u"correo"_s);
    _campo->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _campo->setFixedWidth(ancho);
    columna->addWidget(crearCampoEtiquetado(u"Correo del cliente"_s, _campo, this));

    _error = crearEtiqueta(QString(), this);
    _error->setObjectName(u"error"_s);
    colorearTexto(_error, QColor(coloresVentas::rojoAcento));
    _error->setFixedWidth(ancho);
    _error->hide();
    columna->addWidget(_error);

    auto *botones = filaAcciones(columna);
    _cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    _enviar = crearBoton(u"Enviar"_s, VarianteBoton::lleno, this);
    // With autoDefault off on both buttons, Enter in the field reaches enviar() through
    // returnPressed alone, not a second time as the click of a button.
    _cancelar->setAutoDefault(false);
    _enviar->setAutoDefault(false);
    connect(_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_enviar, &QPushButton::clicked, this, &DialogoEnviarRecibo::enviar);
    connect(_campo, &QLineEdit::returnPressed, this, &DialogoEnviarRecibo::enviar);
    botones->addWidget(_cancelar);
    botones->addWidget(_enviar);

    // Focused once the dialog is on screen (open() shows it after the constructor).
    QTimer::singleShot(0, _campo, [campo = _campo] { campo->setFocus(Qt::OtherFocusReason); });
}

void DialogoEnviarRecibo::enviar()
{
    const QString correo = _campo->text().trimmed();
    if (correo.isEmpty() || !correo.contains(u'@')) {
        _error->setText(textoCorreoInvalido());
        _error->show();
        return;
    }
    // Stored before accept(), because closing ends the wait in pedir(), which then reads correo().
    _correo = correo;
    accept();
}

QCoro::Task<std::optional<QString>> DialogoEnviarRecibo::pedir(QWidget *padre,
                                                               QString correoInicial)
{
    // The parent owns the dialog and may be destroyed during the wait; the QPointer then turns
    // null and the answer is nothing.
    QPointer<DialogoEnviarRecibo> dialogo = new DialogoEnviarRecibo(correoInicial, padre);
    const int resultado = co_await esperarDialogo(dialogo);
    if (!dialogo)
        co_return std::nullopt;
    const std::optional<QString> correo =
        resultado == QDialog::Accepted ? dialogo->correo() : std::nullopt;
    // Deleted on a later turn of the event loop, after the address has been copied.
    dialogo->deleteLater();
    co_return correo;
}

} // namespace tvx
