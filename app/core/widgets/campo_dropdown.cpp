/*
 * Runs a choice field by index alone; the typed class built on it turns indexes into values. A
 * choice made by the person goes first to that class and then to the recheck of a shown error,
 * whereas an index changed from code only brings the recheck.
 */
#include "core/widgets/campo_dropdown.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace tvx {

CampoDropdownBase::CampoDropdownBase(const QString &textoEtiqueta, bool requerido,
                                     const QString &ayuda, const QStringList &textos,
                                     int indiceInicial, QWidget *padre)
    : CampoFormulario(textoEtiqueta, requerido, ayuda, padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    columna->addWidget(etiqueta());
    _combo = new QComboBox(this);
    _combo->addItems(textos);
    // Needed even for -1: a combo box selects its first entry by itself when filled.
    _combo->setCurrentIndex(indiceInicial);
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _combo->setMinimumContentsLength(8);
    connect(_combo, &QComboBox::activated, this, [this](int indice) {
        alElegir(indice);
        revalidarConError(); // once the owner has taken the choice its check may read
    });
    connect(_combo, &QComboBox::currentIndexChanged, this, [this] { revalidarConError(); });
    setFocusProxy(_combo);
    columna->addWidget(_combo);
    columna->addWidget(etiquetaPista());
}

int CampoDropdownBase::indiceSeleccionado() const
{
    return _combo->currentIndex();
}

void CampoDropdownBase::seleccionar(int indice)
{
    _combo->setCurrentIndex(indice);
}

void CampoDropdownBase::reemplazarTextos(const QStringList &textos, int indice)
{
    // Clearing and refilling move the index on their own; unblocked, those moves would run the
    // check on a choice nobody made.
    const QSignalBlocker bloqueo(_combo);
    _combo->clear();
    _combo->addItems(textos);
    _combo->setCurrentIndex(indice);
}

std::optional<QString> CampoDropdownBase::validar()
{
    std::optional<QString> error;
    if (requerido() && indiceSeleccionado() < 0)
        error = textoObligatorio();
    else if (_validacionExtra)
        error = _validacionExtra();
    mostrarError(error);
    return error;
}

void CampoDropdownBase::alCambiarEstadoError(bool conError)
{
    _combo->setProperty("tvxError", conError);
    // Style sheet rules on a property are matched when the widget is polished, so it is polished
    // again to show the change.
    _combo->style()->unpolish(_combo);
    _combo->style()->polish(_combo);
}

} // namespace tvx
