#pragma once

#include "core/widgets/medidas_por_ancho.h"

#include <QStringList>
#include <QWidget>

namespace tvx {

// Plain text wrapped onto at most `lineasMaximas` lines; the last one shown ends with an
// ellipsis when the text goes on.
class EtiquetaLineas : public QWidget
{
    Q_OBJECT
public:
    EtiquetaLineas(const QString &texto, int lineasMaximas, QWidget *padre = nullptr);

    QString texto() const { return _texto; }
    void establecerTexto(const QString &texto);
    void establecerColor(const QColor &color);
    // The lines as drawn at the current width.
    QStringList lineasVisibles() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    QStringList _lineasPara(int ancho) const;
    void _olvidarLineas();

    QString _texto;
    int _lineasMaximas;
    QColor _color;
    mutable MedidasPorAncho<QStringList> _porAncho;
    // The text's width on one line, asked on every layout pass.
    mutable int _anchoTexto = -1;
};

} // namespace tvx
