/*
 * Builds a column of contact inputs from a `DatosContacto` and reads the edited values back into a
 * new one. The constructor appends each input to `_campos` in the order of its local list.
 * `datos()` picks them out again by position, so that order is the contract between the two.
 */
#include "core/widgets/campos_contacto.h"

#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"

#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> textoOpcional(const CampoTexto *campo)
{
    // Trimmed before the test, so a field holding only spaces gives nullopt, not an empty string.
    const QString texto = campo->texto().trimmed();
    return texto.isEmpty() ? std::nullopt : std::optional(texto);
}

} // namespace

CamposContacto::CamposContacto(const DatosContacto &inicial, QWidget *padre) : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    struct Campo
    {
        QString etiqueta;
        QString valor;
        Qt::InputMethodHints teclado;
    };
    const QList<Campo> lista{
        {u"Nombre"_s, inicial.nombre, Qt::ImhNone},
        {u"Teléfono"_s, inicial.telefono.value_or(QString()), Qt::ImhDialableCharactersOnly},
        {u"Email"_s, inicial.email.value_or(QString()), Qt::ImhEmailCharactersOnly},
        {u"Dirección"_s, inicial.direccion.value_or(QString()), Qt::ImhNone},
        {u"Ciudad"_s, inicial.ciudad.value_or(QString()), Qt::ImhNone},
        {u"Estado"_s, inicial.estado.value_or(QString()), Qt::ImhNone},
        {u"Código postal"_s, inicial.codigoPostal.value_or(QString()), Qt::ImhNone},
    };
    for (const Campo &c : lista) {
        OpcionesCampoTexto opciones;
        opciones.texto = c.valor;
        opciones.etiqueta = c.etiqueta;
        // `_campos` is empty only on the first pass, so the first entry alone is required and
        // takes the autofocus.
        opciones.requerido = _campos.isEmpty();
        opciones.teclado = c.teclado;
        opciones.autoEnfoque = _campos.isEmpty();
        auto *campo = new CampoTexto(std::move(opciones), this);
        columna->addWidget(campo);
        _campos.append(campo);
    }
}

DatosContacto CamposContacto::datos() const
{
    // The positions follow `lista`: 1 is the phone, 6 the postal code. Moving an entry there means
    // moving its index here.
    return {_campos.at(0)->texto().trimmed(), textoOpcional(_campos.at(1)),
            textoOpcional(_campos.at(2)),     textoOpcional(_campos.at(3)),
            textoOpcional(_campos.at(4)),     textoOpcional(_campos.at(5)),
            textoOpcional(_campos.at(6))};
}

} // namespace tvx
