/*
 * Gives form fields their caption, hint and error display, and checks a whole form at once. A
 * field's own check ends in the shared error display, which swaps the hint for the message,
 * recolours both labels and then lets the subclass mark its input.
 */
#include "core/widgets/campo_formulario.h"

#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/tema.h"

#include <QLabel>

namespace tvx {

QString CampoFormulario::pista(bool requerido, const QString &ayuda)
{
    const QString base =
        requerido ? QStringLiteral("Campo obligatorio.") : QStringLiteral("Campo opcional.");
    if (ayuda.isEmpty())
        return base;
    // The help is a sentence of its own: it ends in its stop before the base begins.
    const QChar ultimo = ayuda.back();
    const bool conPunto = ultimo == u'.' || ultimo == u'!' || ultimo == u'?' || ultimo == u':';
    // With "Solo cifras" the result is "Solo cifras. Campo opcional."; "¿Cuántos?" gets only the
    // blank.
    return ayuda + (conPunto ? QStringLiteral(" ") : QStringLiteral(". ")) + base;
}

CampoFormulario::CampoFormulario(const QString &etiqueta, bool requerido, const QString &ayuda,
                                 QWidget *padre)
    : QWidget(padre), _requerido(requerido), _textoPista(pista(requerido, ayuda))
{
    _etiqueta = crearEtiqueta(etiqueta, this);
    _etiqueta->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    colorearEtiqueta(_etiqueta, QColor(colores::textoSecundario));
    _pista = crearEtiqueta(_textoPista, this);
    // Set before the height limit, which reads the line spacing of this font: 16 px a line gives
    // 50.
    _pista->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_pista, colorConOpacidad(colores::textoSecundario, 0.8));
    // At most three lines of hint.
    _pista->setMaximumHeight(3 * _pista->fontMetrics().lineSpacing() + 2);
    _pista->setContentsMargins(14, 0, 0, 0);
}

QString CampoFormulario::textoPista() const
{
    return _textoPista;
}

void CampoFormulario::mostrarError(const std::optional<QString> &error)
{
    const bool conError = error.has_value();
    _error = error.value_or(QString());
    _pista->setText(conError ? _error : _textoPista);
    colorearEtiqueta(_pista, conError ? QColor(colores::error)
                                      : colorConOpacidad(colores::textoSecundario, 0.8));
    colorearEtiqueta(_etiqueta,
                     conError ? QColor(colores::error) : QColor(colores::textoSecundario));
    alCambiarEstadoError(conError);
}

void CampoFormulario::limpiarError()
{
    mostrarError(std::nullopt);
}

bool validarFormulario(QWidget *raiz)
{
    if (!raiz)
        return true;
    CampoFormulario *primero = nullptr;
    const auto campos = raiz->findChildren<CampoFormulario *>();
    // The check stands first in the condition so that it runs for each field, also after one has
    // failed. First means first in the object tree, whatever the place on screen; `raiz` itself
    // isn't among its children.
    for (CampoFormulario *campo : campos) {
        if (campo->validar() && !primero)
            primero = campo;
    }
    // The first failing field takes the focus and comes into view: the button that was pressed
    // may be far below it.
    if (primero) {
        // A field passes the focus on to the input it set as its proxy.
        primero->setFocus(Qt::OtherFocusReason);
        llevarALaVista(primero);
    }
    return primero == nullptr;
}

} // namespace tvx
