// The history's two confirmations: the SAT motive of a cancellation, and the user's word that an
// uncertain stamping did not take place.
#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

template <typename T> class CampoDropdown;

class DialogoCancelarFactura : public QDialog
{
    Q_OBJECT
public:
    // `folio`: the invoice's series and folio, "A-42".
    explicit DialogoCancelarFactura(const QString &folio, QWidget *padre = nullptr);
    // The motive chosen, "02" unless another was picked.
    QString motivo() const { return _motivo; }
    std::optional<QString> leerMotivo() const { return _motivo; }
    CampoDropdown<QString> *campoMotivo() const { return _campo; }

private:
    QString _motivo = QStringLiteral("02");
    CampoDropdown<QString> *_campo;
};

class DialogoConfirmarNoTimbrada : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoConfirmarNoTimbrada(const QString &folio, QWidget *padre = nullptr);
};

// The motive to cancel with, or nothing when the dialog was closed or dismissed.
QCoro::Task<std::optional<QString>> pedirMotivoCancelacion(QWidget *contexto, QString folio);
// True only when the user said it was verified.
QCoro::Task<bool> confirmarNoTimbrada(QWidget *contexto, QString folio);

} // namespace tvx
