// The amber strip that counts queued sales the server refused, and the dialog that lists them
// with their reasons and retries the whole queue.
#pragma once

#include "core/offline/venta_pendiente.h"

#include <QDialog>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tvx {

class DialogoVentasConError;

class VentasErrorBanner : public QWidget
{
    Q_OBJECT
public:
    explicit VentasErrorBanner(QWidget *parent = nullptr);

    static constexpr int kAltura = 32;

    // Reads the failed sales anew; hidden, taking no space, when there is none.
    void actualizar();
    qsizetype cantidad() const { return _cantidad; }
    QString texto() const;
    static QString textoPara(qsizetype cantidad);

    QSize sizeHint() const override;

    // What a tap on the strip does.
    DialogoVentasConError *abrirDialogo();

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    qsizetype _cantidad = 0;
};

class DialogoVentasConError : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoVentasConError(QWidget *parent = nullptr);

    bool reintentando() const { return _reintentando; }
    // Replays the whole queue; closes the dialog when no failed sale is left.
    QCoro::Task<> reintentar();

    // The sum of the "monto" of the payload's "pagos"; what is not a number counts 0.
    static double montoDe(const Json &payload);

signals:
    // The list was read and drawn again.
    void redibujado();

private:
    void _redibujar();

    bool _reintentando = false;
    QVBoxLayout *_contenido = nullptr;
    QWidget *_lista = nullptr;
    QPushButton *_cerrar = nullptr;
    QPushButton *_reintentar = nullptr;
    QTimer *_giro = nullptr;
    int _anguloGiro = 0;
};

} // namespace tvx
