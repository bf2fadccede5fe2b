/*
 * Provides a text field with one of two editors: a single-line one, also used for hidden text, or
 * a multi-line one. What the person types passes through the filters, is written back if they
 * changed it, and then reaches the owner's callback in its filtered form. Typing also brings a new
 * check of an error already shown. The frame around the editor carries the focus and error marks,
 * as dynamic properties that take effect when it is polished again.
 */
#include "core/widgets/campo_texto.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace tvx {

// Only the ASCII digits pass, which QChar::isDigit would not ensure: "12-3a" becomes "123".
FiltroEntrada filtroSoloDigitos()
{
    return [](const QString &texto) {
        QString digitos;
        digitos.reserve(texto.size());
        for (const QChar c : texto) {
            if (c >= u'0' && c <= u'9')
                digitos.append(c);
        }
        return digitos;
    };
}

// Counts UTF-16 units, so most emoji take two; with 4, "12345" becomes "1234".
FiltroEntrada filtroLongitudMaxima(int longitud)
{
    return [longitud](const QString &texto) { return texto.left(longitud); };
}

namespace {
Qt::InputMethodHints pistasDe(Capitalizacion capitalizacion)
{
    switch (capitalizacion) {
    case Capitalizacion::caracteres:
        return Qt::ImhUppercaseOnly;
    case Capitalizacion::palabras:
    case Capitalizacion::oraciones:
    case Capitalizacion::ninguna:
        break;
    }
    return Qt::ImhNone;
}
} // namespace

// The base is built before `_opciones`, so it reads its three values before `opciones` is moved
// from; the body must use `_opciones` only.
CampoTexto::CampoTexto(OpcionesCampoTexto opciones, QWidget *padre)
    : CampoFormulario(opciones.etiqueta, opciones.requerido, opciones.ayuda, padre),
      _opciones(std::move(opciones))
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    columna->addWidget(etiqueta());

    _caja = new QFrame(this);
    _caja->setProperty("tvxCaja", true);
    _caja->setProperty("tvxSoloLectura", _opciones.soloLectura);
    _caja->setAttribute(Qt::WA_StyledBackground, true);
    auto *fila = new QHBoxLayout(_caja);
    fila->setContentsMargins(14, 7, _opciones.controlFinal ? 6 : 14, 7);
    fila->setSpacing(10);
    if (_opciones.iconoInicial) {
        auto *imagen = new QLabel(_caja);
        imagen->setPixmap(pixmapIcono(*_opciones.iconoInicial, 20, QColor(colores::textoSecundario),
                                      devicePixelRatioF()));
        fila->addWidget(
            imagen, 0, _opciones.lineas > 1 && !_opciones.oculto ? Qt::AlignTop : Qt::AlignVCenter);
    }

    const Qt::InputMethodHints pistas = _opciones.teclado | pistasDe(_opciones.capitalizacion);
    QWidget *editor = nullptr;
    // Hidden text forces the single line whatever `lineas` says, as only QLineEdit can mask what
    // it shows.
    if (_opciones.oculto || _opciones.lineas <= 1) {
        _linea = new QLineEdit(_caja);
        _linea->setText(_opciones.texto);
        _linea->setReadOnly(_opciones.soloLectura);
        _linea->setEchoMode(_opciones.oculto ? QLineEdit::Password : QLineEdit::Normal);
        connect(_linea, &QLineEdit::textEdited, this, [this](const QString &escrito) {
            const QString limpio = filtrar(escrito);
            if (limpio != escrito) {
                // Moves the cursor back by the number of characters removed: "12a3" with the
                // cursor at 3 becomes "123" with it at 2. setText doesn't emit textEdited, so this
                // handler doesn't set itself off.
                const int cursor =
                    qMax(0, _linea->cursorPosition() - int(escrito.size() - limpio.size()));
                _linea->setText(limpio);
                _linea->setCursorPosition(qMin(cursor, int(limpio.size())));
            }
            if (_opciones.alCambiar)
                _opciones.alCambiar(limpio);
        });
        connect(_linea, &QLineEdit::textChanged, this, [this] { revalidarConError(); });
        connect(_linea, &QLineEdit::returnPressed, this, [this] {
            if (_opciones.alEnviar)
                _opciones.alEnviar(_linea->text());
        });
        editor = _linea;
    } else {
        _multilinea = new QPlainTextEdit(_caja);
        _multilinea->setPlainText(_opciones.texto);
        _multilinea->setReadOnly(_opciones.soloLectura);
        _multilinea->setTabChangesFocus(true);
        _multilinea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _multilinea->document()->setDocumentMargin(0);
        // Three lines of 16 px make 52 px; longer text scrolls.
        _multilinea->setFixedHeight(_opciones.lineas * _multilinea->fontMetrics().lineSpacing() +
                                    4);
        connect(_multilinea, &QPlainTextEdit::textChanged, this, [this] {
            // Unlike textEdited, this signal also comes from setPlainText; the flag stops the
            // field's own writing from being filtered and reported again.
            if (_escribiendo)
                return;
            const QString escrito = _multilinea->toPlainText();
            const QString limpio = filtrar(escrito);
            if (limpio != escrito) {
                _escribiendo = true;
                _multilinea->setPlainText(limpio);
                // setPlainText leaves the cursor at the start, where the next character typed
                // would land.
                _multilinea->moveCursor(QTextCursor::End);
                _escribiendo = false;
            }
            if (_opciones.alCambiar)
                _opciones.alCambiar(limpio);
            revalidarConError();
        });
        editor = _multilinea;
    }
    editor->setProperty("tvxDentroDeCaja", true);
    editor->setInputMethodHints(pistas);
    editor->installEventFilter(this);
    fila->addWidget(editor, 1);
    if (_opciones.controlFinal) {
        // The frame owns the control from here on and deletes it with the field.
        _opciones.controlFinal->setParent(_caja);
        fila->addWidget(_opciones.controlFinal, 0, Qt::AlignVCenter);
    }
    setFocusProxy(editor);
    columna->addWidget(_caja);
    columna->addWidget(etiquetaPista());
    if (_opciones.pistaSoloConError)
        etiquetaPista()->hide();
}

QWidget *CampoTexto::editor() const
{
    return _linea ? static_cast<QWidget *>(_linea) : static_cast<QWidget *>(_multilinea);
}

QString CampoTexto::texto() const
{
    return _linea ? _linea->text() : _multilinea->toPlainText();
}

// Text set from code skips the filters and `alCambiar` in both editors: QLineEdit doesn't emit
// textEdited for it, and the flag silences the other.
void CampoTexto::establecerTexto(const QString &texto)
{
    if (_linea) {
        _linea->setText(texto);
        return;
    }
    _escribiendo = true;
    _multilinea->setPlainText(texto);
    _escribiendo = false;
}

int CampoTexto::lineas() const
{
    return _linea ? 1 : _opciones.lineas;
}

bool CampoTexto::oculto() const
{
    return _linea && _linea->echoMode() == QLineEdit::Password;
}

void CampoTexto::setOculto(bool oculto)
{
    if (_linea)
        _linea->setEchoMode(oculto ? QLineEdit::Password : QLineEdit::Normal);
}

// Blanks count as empty for a required field, but the extra check gets the text untrimmed, and it
// also runs on an empty optional field.
std::optional<QString> CampoTexto::validar()
{
    const QString valor = texto();
    std::optional<QString> error;
    if (requerido() && valor.trimmed().isEmpty())
        error = _opciones.mensajeVacio.isEmpty() ? textoObligatorio() : _opciones.mensajeVacio;
    else if (_opciones.validacionExtra)
        error = _opciones.validacionExtra(valor);
    mostrarError(error);
    return error;
}

// Each filter gets the previous one's result, so order matters: "a1b234" through digits and then a
// limit of 3 gives "123", the other way round "1".
QString CampoTexto::filtrar(const QString &texto) const
{
    QString resultado = texto;
    for (const FiltroEntrada &filtro : _opciones.filtros) {
        if (filtro)
            resultado = filtro(resultado);
    }
    return resultado;
}

void CampoTexto::marcar(const char *propiedad, bool valor)
{
    _caja->setProperty(propiedad, valor);
    _caja->style()->unpolish(_caja);
    _caja->style()->polish(_caja);
}

bool CampoTexto::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == editor()) {
        if (evento->type() == QEvent::FocusIn)
            marcar("tvxEnfocado", true);
        else if (evento->type() == QEvent::FocusOut)
            marcar("tvxEnfocado", false);
    }
    // The focus events are only watched here; they still go on to the editor.
    return CampoFormulario::eventFilter(objeto, evento);
}

void CampoTexto::showEvent(QShowEvent *evento)
{
    CampoFormulario::showEvent(evento);
    if (_opciones.autoEnfoque) {
        _opciones.autoEnfoque = false; // only the first time
        editor()->setFocus(Qt::OtherFocusReason);
    }
}

void CampoTexto::alCambiarEstadoError(bool conError)
{
    // mostrarError has already put the message in the hint when this makes it visible.
    if (_opciones.pistaSoloConError)
        etiquetaPista()->setVisible(conError);
    marcar("tvxError", conError);
}

} // namespace tvx
