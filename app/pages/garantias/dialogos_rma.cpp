/*
 * Builds the two claim forms on DialogoGuardado: each constructor fills contenido() with fields
 * and gives establecerGuardar a closure that reads them when it runs and returns the caller's
 * `enviar` task. In the resolution form _tipo decides whether the amount field exists. _elegirTipo
 * creates or removes that field, _textoMonto keeps its text in between, and the closure checks
 * both _tipo and _monto before it reads an amount.
 */
#include "pages/garantias/dialogos_rma.h"

#include "core/utils/json.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int anchoDialogoRma = 460;

void colorearAccion(QPushButton *boton, QRgb color)
{
    colorearBoton(boton, color);
}

} // namespace

DialogoDictamen::DialogoDictamen(bool aprobar, Envio enviar, QWidget *padre)
    : DialogoGuardado(aprobar ? u"Aprobar garantía"_s : u"Rechazar garantía"_s,
                      aprobar ? u"Aprobar"_s : u"Rechazar"_s, anchoDialogoRma, padre)
{
    setModal(true);
    _dictamen = new CampoTexto({.etiqueta = u"Dictamen"_s,
                                .requerido = true,
                                .ayuda = u"Resultado de la evaluación."_s,
                                .lineas = 3,
                                .autoEnfoque = true});
    contenido()->addWidget(_dictamen);
    colorearAccion(botonAceptar(), aprobar ? colores::exito : colores::error);
    // A plain function returning the request: the field is read when it is pressed.
    establecerGuardar([this, enviar = std::move(enviar)] {
        return enviar(_dictamen->texto().trimmed());
    });
}

// The type starts with a usable value, so confirming with the list untouched resolves an approved
// claim as a refund and any other as "rechazo_sin_accion".
DialogoResolver::DialogoResolver(bool aprobada, Envio enviar, QWidget *padre)
    : DialogoGuardado(u"Resolver garantía"_s, u"Confirmar resolución"_s, anchoDialogoRma, padre),
      _tipo(aprobada ? u"reembolso"_s : u"rechazo_sin_accion"_s)
{
    setModal(true);
    if (aprobada) {
        _campoTipo = new CampoDropdown<QString>(
            _tipo, u"Tipo de resolución"_s, true, QString(),
            {{u"reembolso"_s, u"Reembolso al cliente"_s},
             {u"reemplazo"_s, u"Reemplazo (nueva pieza)"_s}},
            [this](const std::optional<QString> &valor) {
                // An empty choice is ignored and the last type stands.
                if (valor)
                    _elegirTipo(*valor);
            });
        contenido()->addWidget(_campoTipo);
    } else {
        _avisoRechazo = crearEtiqueta(u"Se cerrará como \"rechazo sin acción\"."_s);
        colorearEtiqueta(_avisoRechazo, QColor(colores::textoSecundario));
        contenido()->addWidget(_avisoRechazo);
    }
    // _campoTipo must already be in the layout, because _ponerMonto looks up its position there.
    if (aprobada)
        _ponerMonto(QString());
    _notas = new CampoTexto({.etiqueta = u"Notas"_s});
    contenido()->addWidget(_notas);
    colorearAccion(botonAceptar(), colores::exito);

    establecerGuardar([this, enviar = std::move(enviar)] {
        std::optional<double> monto;
        if (_tipo == u"reembolso"_s && _monto)
            monto = leerMonto(_monto->texto());
        const QString notas = _notas->texto().trimmed();
        return enviar(_tipo, monto, notas.isEmpty() ? std::nullopt : std::optional(notas));
    });
}

std::optional<double> DialogoResolver::leerMonto(const QString &texto)
{
    const std::optional<double> monto = parsearDecimal(texto.trimmed());
    // The negated "greater than" refuses NaN along with 0 and negatives: "12,50" gives 12.5, "0"
    // gives none.
    if (!monto || !(*monto > 0))
        return std::nullopt;
    return monto;
}

void DialogoResolver::_ponerMonto(const QString &texto)
{
    _monto = new CampoTexto({.texto = texto,
                             .etiqueta = u"Monto a reembolsar"_s,
                             .requerido = true,
                             .teclado = Qt::ImhFormattedNumbersOnly,
                             .validacionExtra = [](const QString &valor) -> std::optional<QString> {
                                 // The same reader judges the field and fills the request, so a
                                 // text accepted here is one that yields an amount.
                                 if (leerMonto(valor))
                                     return std::nullopt;
                                 return u"Escribe un monto válido."_s;
                             }});
    // Right under the type choice.
    contenido()->insertWidget(contenido()->indexOf(_campoTipo) + 1, _monto);
}

// Choosing the current type again changes nothing. With "250" typed, a change to "reemplazo"
// stores "250" and the request carries no amount; going back to "reembolso" builds a new field
// that starts with "250".
void DialogoResolver::_elegirTipo(const QString &tipo)
{
    _tipo = tipo;
    const bool reembolso = tipo == u"reembolso"_s;
    if (reembolso && !_monto) {
        _ponerMonto(_textoMonto);
    } else if (!reembolso && _monto) {
        // Out of the form, so the check skips it; the text comes back with the field.
        _textoMonto = _monto->texto();
        _monto->hide();
        _monto->deleteLater();
        _monto->setParent(nullptr);
        // The widget itself is freed later, from the event loop; clearing the pointer now makes
        // the save closure and the next choice see no field.
        _monto = nullptr;
    }
}

} // namespace tvx
