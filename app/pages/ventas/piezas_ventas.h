// Small pieces of the sales counter: chips, pills, a spinner, the totals rows and the counter's
// own style rules.
#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace tvx {

// The counter's colours beyond the theme's.
namespace coloresVentas {
inline constexpr QRgb rojo = 0xFFF44336;
inline constexpr QRgb rojoAcento = 0xFFFF5252;
inline constexpr QRgb verde = 0xFF4CAF50;
inline constexpr QRgb verdeClaroAcento = 0xFFB2FF59;
inline constexpr QRgb verdeAcento = 0xFF69F0AE;
inline constexpr QRgb naranjaAcento = 0xFFFFAB40;
inline constexpr QRgb ambar = 0xFFFFCA28;
inline constexpr QRgb fondoAviso = 0xFF2A2410;
} // namespace coloresVentas

// The rules behind the `tvxVentas` marks below; set on the page, so its dialogs get them too.
QString hojaEstiloVentas();
// Marks a widget for one of the page's rules.
void marcarVentas(QWidget *widget, const char *marca);
// A label's text colour through its palette (no style sheet of its own).
void colorearTexto(QWidget *widget, const QColor &color);

// An amount as the totals show it: "-" and the money of its absolute value when negative,
// plainly otherwise (a zero never carries a sign).
QString textoMonto(double monto);

// An icon and a text in a pill.
class InfoChip : public QFrame
{
    Q_OBJECT
public:
    InfoChip(Icono icono, const QString &texto, QWidget *padre = nullptr);
    QString texto() const;
    void establecerTexto(const QString &texto);

private:
    QLabel *_texto;
};

// A choice chip: a checkable pill, filled while chosen.
QPushButton *crearChipEleccion(const QString &texto, bool elegido, QWidget *padre = nullptr);
// A small tinted pill with a text, e.g. the chosen level beside "Carrito".
QLabel *crearPildora(const QString &texto, QWidget *padre = nullptr);
// A title over a line edit, as the counter's fields and dialogs show them.
QWidget *crearCampoEtiquetado(const QString &etiqueta, QLineEdit *campo, QWidget *padre = nullptr);

// Under an amount field whose text cannot be read with one meaning ("1,500", "$100").
QString textoMontoIlegible();
// A red line under a field made by crearCampoEtiquetado (or any widget with a box layout); hidden
// while the field is fine.
QLabel *agregarErrorCampo(QWidget *campoEtiquetado);
// Follows an amount field: shows textoMontoIlegible() under it while its text is neither blank
// nor an amount. True while the text is blank or an amount.
bool montoLegible(const QString &texto);
void vigilarMonto(QLineEdit *campo, QLabel *error);

// A turning arc that stands for work in progress.
class IndicadorCircular : public QWidget
{
    Q_OBJECT
public:
    explicit IndicadorCircular(int tamano = 32, QWidget *padre = nullptr);
    QSize sizeHint() const override { return QSize(_tamano, _tamano); }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    int _tamano;
    int _angulo = 0;
    QTimer *_temporizador;
};

// One totals row: the label on the left, the amount on the right. A negative highlighted
// amount is drawn in orange; a large row is the sale's total.
class FilaTotal : public QWidget
{
    Q_OBJECT
public:
    FilaTotal(const QString &etiqueta, double monto, bool grande = false, bool resaltar = true,
              QWidget *padre = nullptr);
    void establecerMonto(double monto);
    QString etiqueta() const;
    QString textoMonto() const;
    QColor colorMonto() const { return _colorMonto; }

private:
    QLabel *_etiqueta;
    QLabel *_monto;
    bool _resaltar;
    QColor _colorMonto;
};

} // namespace tvx
