#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// A tinted box with an icon and a plain text that wraps: a form's error, success or warning.
class CajaAviso : public QFrame
{
    Q_OBJECT
public:
    enum class Tipo { error, exito, aviso };

    explicit CajaAviso(Tipo tipo, QWidget *parent = nullptr);

    // Shows the box with the text; an empty text hides it.
    void mostrar(const QString &texto);
    void ocultar();
    QString texto() const;
    void establecerTipo(Tipo tipo);

private:
    Tipo _tipo;
    QLabel *_icono;
    QLabel *_texto;
};

} // namespace tvx
