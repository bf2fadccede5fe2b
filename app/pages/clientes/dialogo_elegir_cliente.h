// The customer chooser of the counter and the quotes editor.
#pragma once

#include "core/models/cliente.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace tvx {

// The loaded customers, filtered on every keystroke by name, e-mail and phone; a click on a
// row chooses it.
class DialogoElegirCliente : public QDialog
{
    Q_OBJECT
public:
    DialogoElegirCliente(QList<Cliente> clientes, QWidget *padre = nullptr);
    QLineEdit *campoBusqueda() const { return _busqueda; }
    QListWidget *lista() const { return _lista; }
    // The customers shown now, in the loaded order.
    QList<Cliente> visibles() const;
    bool mensajeVacioVisible() const;
    std::optional<Cliente> elegido() const { return _elegido; }
    void elegirFila(int fila);

    static QCoro::Task<std::optional<Cliente>> pedir(QWidget *padre, QList<Cliente> clientes);

private:
    void _filtrar();
    QList<Cliente> _clientes;
    QLineEdit *_busqueda;
    QListWidget *_lista;
    QLabel *_vacio;
    std::optional<Cliente> _elegido;
};

} // namespace tvx
