#include "core/widgets/dialogo_guardado.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/esperar_dialogo.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_formulario.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

DialogoGuardado::DialogoGuardado(const QString &titulo, const QString &textoAceptar, int ancho,
                                 QWidget *padre)
    : QDialog(padre), _textoAceptar(textoAceptar)
{
    setObjectName(u"dialogoGuardado"_s);
    auto *columna = armarDialogo(this, titulo);
    const int anchoContenido = dialogMaxWidth(padre, ancho);

    _formulario = new QWidget;
    _formulario->setFixedWidth(anchoContenido);
    // The rows keep their places when a message under the form takes room from the dialog: they
    // sit at the top rather than spread over spare height, and scroll rather than press together.
    _formulario->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    _contenido = new QVBoxLayout(_formulario);
    _contenido->setAlignment(Qt::AlignTop);
    _contenido->setContentsMargins(0, 0, 0, 0);
    _contenido->setSpacing(12);
    columna->addWidget(_formulario, 1);

    auto *acciones = filaAcciones(columna);
    _cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    _cancelar->setObjectName(u"cancelar"_s);
    _cancelar->setAutoDefault(false);
    connect(_cancelar, &QPushButton::clicked, this, [this] {
        if (!_ocupado)
            done(QDialog::Rejected);
    });
    acciones->addWidget(_cancelar);
    _aceptar = crearBoton(textoAceptar, VarianteBoton::lleno, this);
    _aceptar->setObjectName(u"aceptar"_s);
    // Enter in a one-line field clicks it: the same checks and the same single send as a click.
    _aceptar->setDefault(true);
    connect(_aceptar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(enviar()); });
    acciones->addWidget(_aceptar);
    _error = cajaSobreAcciones(this);
    _error->setMaximumWidth(anchoContenido + 12);
    _guardia = new GuardiaReenvio(_aceptar, _error, this);
    connect(_guardia, &GuardiaReenvio::guardada, this, &QDialog::accept);
}

bool DialogoGuardado::guardadoPorRevision() const
{
    return _guardia->guardadaPorRevision();
}

void DialogoGuardado::reject()
{
    if (!_ocupado)
        QDialog::reject();
}

void DialogoGuardado::_marcarOcupado(bool ocupado)
{
    _ocupado = ocupado;
    _cancelar->setEnabled(!ocupado);
    botonEnCurso(_aceptar, ocupado, _textoAceptar);
}

QCoro::Task<> DialogoGuardado::enviar()
{
    if (_ocupado || !_guardia->admiteClic())
        co_return;
    if (!validarFormulario(this)) {
        // What the fields say is wrong now; an earlier refusal beside it would read as a second
        // cause.
        if (_error->tipo() == CajaAviso::Tipo::error)
            _error->ocultar();
        co_return;
    }
    QPointer<DialogoGuardado> self(this);
    const bool admitido = co_await _guardia->admitirEnvio();
    if (!self || !admitido || _ocupado)
        co_return;
    _error->ocultar();
    // A failure hands the focus back where it was: nothing moves under the person's eyes.
    const QPointer<QWidget> foco = focusWidget();
    _marcarOcupado(true);
    std::exception_ptr falla;
    try {
        if (_guardar)
            co_await _guardar();
    } catch (...) {
        falla = std::current_exception();
    }
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (!self)
        co_return;
    _marcarOcupado(false);
    if (!resultado.hecha()) {
        _error->mostrarFalla(falla);
        if (foco && foco->isEnabled() && focusWidget() != foco)
            foco->setFocus(Qt::OtherFocusReason);
        _guardia->terminar(resultado);
        if (resultado.desconocida())
            emit sinDesenlace();
        co_return;
    }
    _guardia->terminar(resultado);
    accept();
}

QString Guardado::mensaje(const QString &usual) const
{
    return porRevision ? GuardiaReenvio::textoGuardada() : usual;
}

QCoro::Task<Guardado> esperarGuardado(DialogoGuardado *dialogo)
{
    QPointer<DialogoGuardado> vigilado(dialogo);
    const int resultado = co_await esperarDialogo(dialogo);
    Guardado guardado;
    guardado.hecho = resultado == QDialog::Accepted;
    if (vigilado) {
        guardado.porRevision = guardado.hecho && vigilado->guardadoPorRevision();
        vigilado->deleteLater();
    }
    co_return guardado;
}

} // namespace tvx
