#pragma once

#include "core/widgets/lote_visible.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tvx {

// The pager under a list: "Anteriores", "<desde>–<hasta> de <total>", "Siguientes". Over 20
// items or fewer it is hidden and takes no space.
class ControlPaginacion : public QWidget
{
    Q_OBJECT
public:
    ControlPaginacion(int desde, int hasta, int total, bool hayAnterior, bool haySiguiente,
                      std::function<void()> alAnterior, std::function<void()> alSiguiente,
                      QWidget *padre = nullptr);

    template <typename T>
    ControlPaginacion(const PaginaVisible<T> &pagina, qsizetype total,
                      std::function<void()> alAnterior, std::function<void()> alSiguiente,
                      QWidget *padre = nullptr)
        : ControlPaginacion(pagina.desde, pagina.hasta, static_cast<int>(total), pagina.hayAnterior,
                            pagina.haySiguiente, std::move(alAnterior), std::move(alSiguiente),
                            padre)
    {}

    // For a page that keeps one pager and refreshes it on every rebuild.
    void actualizar(int desde, int hasta, int total, bool hayAnterior, bool haySiguiente);
    template <typename T> void actualizar(const PaginaVisible<T> &pagina, qsizetype total)
    {
        actualizar(pagina.desde, pagina.hasta, static_cast<int>(total), pagina.hayAnterior,
                   pagina.haySiguiente);
    }

    QString textoRango() const;
    QPushButton *botonAnterior() const { return _anterior; }
    QPushButton *botonSiguiente() const { return _siguiente; }

private:
    QPushButton *_anterior;
    QPushButton *_siguiente;
    QLabel *_rango;
    bool _ocultoPorTotal = false;
};

} // namespace tvx
