// "Cobrar": the one payment of a quote's conversion. Esc does not close it; "Cancelar" and the
// window's close button do. It sends nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;
template <typename T> class CampoDropdown;

struct PagoConversion
{
    QString metodoPago;
    qint64 centavos = 0;
    std::optional<qint64> centavosRecibidos; // cash only
};

class DialogoCobrar : public QDialog
{
    Q_OBJECT
public:
    DialogoCobrar(qint64 centavos, QWidget *padre = nullptr);

    CampoDropdown<QString> *campoMetodo() const { return _metodo; }
    CampoTexto *campoRecibido() const { return _recibido; }
    QLabel *etiquetaCambio() const { return _cambio; }
    QPushButton *botonCobrar() const { return _cobrar; }
    std::optional<PagoConversion> resultado() const { return _resultado; }

    static QCoro::Task<std::optional<PagoConversion>> pedir(QWidget *padre, qint64 centavos);

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QString _metodoElegido() const;
    std::optional<qint64> _recibidoCentavos() const;
    void _redibujar();
    void _intentarCobrar();

    qint64 _centavos;
    CampoDropdown<QString> *_metodo;
    CampoTexto *_recibido;
    QLabel *_cambio;
    QPushButton *_cobrar;
    std::optional<PagoConversion> _resultado;
};

} // namespace tvx
