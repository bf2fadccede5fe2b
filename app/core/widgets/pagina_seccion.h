// The frame of a section page that loads data: a scroll area with the header ("Recargar" on the
// right), the active company's strip and the page's own content below. The first time the page
// is shown, "Recargar" and F5 each call cargar(); every call starts a new load at once (nothing
// waits for the one running), and guardia() lets only the newest apply its answer.
#pragma once

#include "core/widgets/guardia_carga.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class PageHeader;

class PaginaSeccion : public QWidget
{
    Q_OBJECT
public:
    // Without a company name there is no company strip.
    PaginaSeccion(const QString &titulo, const QString &subtitulo, const QString &nombreEmpresa,
                  QWidget *padre = nullptr);

    // Puts a widget in the page's column, after what is already there.
    void agregar(QWidget *widget, int estiramiento = 0);
    // A control beside "Recargar" in the header (to its left).
    void agregarAccion(QWidget *accion);

    // Starts a load now, as "Recargar" does.
    void recargar();

    PageHeader *encabezado() const { return _encabezado; }
    QPushButton *botonRecargar() const { return _recargar; }
    QScrollArea *areaDesplazable() const { return _scroll; }
    // Whether the newest load is still running.
    bool cargando() const { return _guardia.cargando(); }

signals:
    // A load has ended (a stale one too), e.g. for tests that wait on the page.
    void cargaTerminada();

protected:
    // Runs one load: take a number from guardia().iniciar() first, and after each co_await
    // apply the answer only if guardia().terminar(numero) says it is still the newest (checking
    // the page still exists first). Must not throw: failures are shown on the page.
    virtual QCoro::Task<> cargar() = 0;

    GuardiaCarga &guardia() { return _guardia; }
    QVBoxLayout *columna() const { return _columna; }
    // The scroll bar keeps its room while there is nothing to scroll, for a page whose content
    // grows and shrinks at each key: its width stays, so its cards do not jump sideways and it
    // is not laid out and drawn again whole.
    void reservarBarra();

    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QCoro::Task<> _correrCarga();

    QScrollArea *_scroll;
    QVBoxLayout *_columna;
    PageHeader *_encabezado;
    QHBoxLayout *_acciones;
    QPushButton *_recargar;
    GuardiaCarga _guardia;
    bool _mostrada = false;
};

} // namespace tvx
