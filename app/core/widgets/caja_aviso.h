// A tinted box that stays in the form it belongs to: red for an error, green for a success,
// orange for a warning; an icon and the text beside it. Hidden until it has something to say.
#pragma once

#include <QFrame>
#include <QString>

#include <exception>

class QLabel;

namespace tvx {

class CajaAviso : public QFrame
{
    Q_OBJECT
public:
    enum class Tipo { error, exito, aviso };

    explicit CajaAviso(Tipo tipo, QWidget *parent = nullptr);

    // Sets the text and shows the box.
    void mostrar(const QString &texto);
    // A failure's text: orange for a write whose outcome is unknown, red for any other.
    void mostrarFalla(const std::exception_ptr &falla);
    void ocultar();
    QString texto() const;
    void establecerTipo(Tipo tipo);
    Tipo tipo() const { return _tipo; }

private:
    void _pintar();

    Tipo _tipo;
    QLabel *_icono;
    QLabel *_texto;
};

} // namespace tvx
