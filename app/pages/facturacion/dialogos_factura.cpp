/*
 * Builds two dialogs on one frame, a title from armarDialogo, a body and a row with "Cerrar" and a
 * coloured action, and wraps each in a coroutine that waits for the answer. The row's buttons end
 * in QDialog's accept or reject, so the dialog's result tells yes from no. The cancellation also
 * carries a value, the motive kept up to date by its dropdown; the other dialog has nothing to
 * read beyond its result.
 */
#include "pages/facturacion/dialogos_factura.h"

#include "core/widgets/campo_dropdown.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {


QPushButton *botonColor(const QString &texto, QRgb fondo, QWidget *padre)
{
    auto *b = crearBoton(texto, VarianteBoton::lleno, padre);
    colorearBoton(b, fondo);
    // QDialog makes its push buttons auto-default, so Enter pressed elsewhere in the dialog could
    // trigger one of them. With this off on both buttons, Enter in another field does not choose
    // an answer.
    b->setAutoDefault(false);
    return b;
}

// "Cerrar" answers no; the action's button answers yes.
void agregarAcciones(QDialog *dialogo, QVBoxLayout *columna, QPushButton *accion)
{
    QHBoxLayout *botones = filaAcciones(columna);
    auto *cerrar = crearBoton(u"Cerrar"_s, VarianteBoton::texto, dialogo);
    cerrar->setObjectName(u"botonCerrar"_s);
    cerrar->setAutoDefault(false);
    accion->setObjectName(u"botonConfirmar"_s);
    QObject::connect(cerrar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(accion, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cerrar);
    botones->addWidget(accion);
}

} // namespace

DialogoCancelarFactura::DialogoCancelarFactura(const QString &folio, QWidget *padre)
    : QDialog(padre)
{
    setObjectName(u"dialogoCancelarFactura"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Cancelar factura %1"_s.arg(folio));
    // _motivo already holds "02" from its member initialiser, and a dropdown that reports no value
    // puts "02" back, so there is a code to send even if the field is never touched. The list
    // leaves out 01, the SAT motive that also needs the fiscal folio of the substitute invoice,
    // for which this dialog has no field.
    _campo = new CampoDropdown<QString>(
        _motivo, u"Motivo SAT (Servicio de Administración Tributaria)"_s, true, QString(),
        {{u"02"_s, u"02 - Errores sin relación"_s},
         {u"03"_s, u"03 - No se llevó a cabo la operación"_s},
         {u"04"_s, u"04 - Relacionada en factura global"_s}},
        [this](const std::optional<QString> &valor) { _motivo = valor.value_or(u"02"_s); }, this);
    _campo->setMinimumWidth(dialogMaxWidth(padre, 380));
    columna->addWidget(_campo);
    agregarAcciones(this, columna, botonColor(u"Cancelar factura"_s, kRojoPeligro, this));
}

DialogoConfirmarNoTimbrada::DialogoConfirmarNoTimbrada(const QString &folio, QWidget *padre)
    : QDialog(padre)
{
    setObjectName(u"dialogoConfirmarNoTimbrada"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Confirmar que no se timbró"_s);
    auto *texto = crearEtiqueta(
        u"Antes de continuar, verifica en tu panel de Facturama (o el PAC que uses) que la factura %1 de verdad NO se timbró. Si ya se timbró ahí, NO confirmes esto -- reintentar crearía un CFDI duplicado ante el SAT."_s
            .arg(folio),
        this);
    texto->setObjectName(u"mensaje"_s);
    texto->setFixedWidth(dialogMaxWidth(padre, 420));
    columna->addWidget(texto);
    agregarAcciones(this, columna, botonColor(u"Ya verifiqué, no se timbró"_s, colores::aviso, this));
}

QCoro::Task<std::optional<QString>> pedirMotivoCancelacion(QWidget *contexto, QString folio)
{
    auto *dialogo = new DialogoCancelarFactura(folio, contexto);
    co_return co_await pedirDialogo(dialogo, &DialogoCancelarFactura::leerMotivo);
}

QCoro::Task<bool> confirmarNoTimbrada(QWidget *contexto, QString folio)
{
    // The dialog is a child of contexto and can be destroyed with it during the wait; the QPointer
    // then reads null and the deleteLater below is skipped.
    QPointer<QDialog> dialogo = new DialogoConfirmarNoTimbrada(folio, contexto);
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    // Anything but Accepted counts as no, so Escape and "Cerrar" give the same answer.
    co_return resultado == QDialog::Accepted;
}

} // namespace tvx
