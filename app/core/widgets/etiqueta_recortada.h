#pragma once

#include <QLabel>

#include <optional>

namespace tvx {

// One line of plain text cut with an ellipsis when it does not fit.
class EtiquetaRecortada : public QLabel
{
    Q_OBJECT
public:
    explicit EtiquetaRecortada(const QString &texto, QWidget *padre = nullptr);

    QString textoCompleto() const { return _texto; }
    void establecerTexto(const QString &texto);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void recortar();

    QString _texto;
    mutable std::optional<int> _ancho;
};

} // namespace tvx
