// The two dialogs of a delivery card: choosing its driver and confirming the money collected.
// Each opening starts from the delivery's current record and keeps nothing after closing.
#pragma once

#include "pages/entregas/entregas_service.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tvx {

// What "Asignar" sends: a user's id, or an outside person's trimmed name.
struct AsignacionRepartidor
{
    std::optional<QString> idRepartidor;
    std::optional<QString> nombreExterno;
};

class DialogoAsignarRepartidor : public QDialog
{
    Q_OBJECT
public:
    DialogoAsignarRepartidor(const Entrega &entrega, QList<RepartidorInfo> repartidores,
                             QWidget *padre = nullptr);

    std::optional<AsignacionRepartidor> resultado() const;
    bool modoExterno() const { return _externo; }
    void elegirModo(bool externo);
    QComboBox *lista() const { return _lista; }
    QLineEdit *nombre() const { return _nombre; }
    QPushButton *asignar() const { return _asignar; }

private:
    void actualizar();

    QList<RepartidorInfo> _repartidores;
    bool _externo = false;
    QPushButton *_chipLista;
    QPushButton *_chipExterno;
    QWidget *_zonaLista;
    QComboBox *_lista;
    QWidget *_zonaNombre;
    QLineEdit *_nombre;
    QPushButton *_asignar;
};

struct CobroConfirmado
{
    QString metodo;
    double monto = 0;
};

class DialogoConfirmarCobro : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoConfirmarCobro(const Entrega &entrega, QWidget *padre = nullptr);

    std::optional<CobroConfirmado> resultado() const;
    QLineEdit *monto() const { return _monto; }
    QComboBox *metodo() const { return _metodo; }
    QPushButton *confirmar() const { return _confirmar; }

private:
    double montoLeido() const;

    QLineEdit *_monto;
    QComboBox *_metodo;
    QPushButton *_confirmar;
};

} // namespace tvx
