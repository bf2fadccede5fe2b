// The shell's first page. Its summary is not part of this version; it already carries the
// first-steps card for a new company.
#pragma once

#include "pages/dashboard/tarjeta_onboarding.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

namespace tvx {

class DashboardPage : public QWidget
{
    Q_OBJECT
    // The shell learns the pairing after the page may already be on screen.
    Q_PROPERTY(bool esDispositivoPin READ esDispositivoPin WRITE establecerDispositivoPin)
public:
    DashboardPage(QString companyId, QString companyName, std::function<void(int)> onNavegar,
                  std::function<void()> onCerrarSesion, bool esDispositivoPin,
                  QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    bool esDispositivoPin() const { return _esDispositivoPin; }
    void establecerDispositivoPin(bool esDispositivoPin) { _esDispositivoPin = esDispositivoPin; }
    TarjetaOnboarding *tarjetaOnboarding() const { return _tarjeta; }

signals:
    // The first-steps state has been loaded (or its load failed) and the card placed or not.
    void onboardingResuelto();

private:
    QCoro::Task<> _cargarOnboarding();
    void _ocultarOnboarding();

    QString _companyId;
    QString _companyName;
    std::function<void(int)> _onNavegar;
    std::function<void()> _onCerrarSesion;
    bool _esDispositivoPin;
    QVBoxLayout *_contenido = nullptr;
    QPointer<TarjetaOnboarding> _tarjeta;
};

} // namespace tvx
