// A product's invoicing keys: the SAT product key, the unit key and whether it is exempt from
// VAT. The dialog only collects them; the page sends them once it closed with "Guardar".
#pragma once

#include "core/models/producto.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QPushButton;

namespace tvx {

class CampoTexto;
template <typename T> class CampoDropdown;

// A SAT catalogue in its own order: key and description.
using CatalogoSat = QList<QPair<QString, QString>>;

class DialogoFiscalProducto : public QDialog
{
    Q_OBJECT
public:
    static QString textoAyuda();

    DialogoFiscalProducto(const Producto &producto, const CatalogoSat &unidades,
                          const CatalogoSat &sugeridas, QWidget *pagina);

    // What the save sends: the key trimmed, the chosen unit.
    QString claveProdServ() const;
    QString claveUnidad() const;
    bool ivaExento() const;

    CampoTexto *campoClave() const { return _clave; }
    CampoDropdown<QString> *campoUnidad() const { return _unidad; }
    QCheckBox *interruptorExento() const { return _exento; }
    QPushButton *botonGuardar() const { return _guardar; }

private:
    CampoTexto *_clave;
    CampoDropdown<QString> *_unidad;
    QCheckBox *_exento;
    QPushButton *_guardar;
};

} // namespace tvx
