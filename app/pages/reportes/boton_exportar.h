// The export menu of the cash cut and profit tabs: a share button offering CSV, Excel and PDF,
// or a small spinner in its place while an export runs.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QToolButton;

namespace tvx {

class IndicadorCircular;

class BotonExportar : public QWidget
{
    Q_OBJECT
public:
    // `accion` receives "csv", "xlsx" or "pdf".
    explicit BotonExportar(std::function<void(const QString &)> accion, QWidget *padre = nullptr);

    void establecer(bool habilitado, bool ocupado);
    bool ocupado() const;
    QToolButton *boton() const { return _boton; }
    QMenu *menu() const { return _menu; }

private:
    QToolButton *_boton;
    QMenu *_menu;
    IndicadorCircular *_indicador;
};

} // namespace tvx
