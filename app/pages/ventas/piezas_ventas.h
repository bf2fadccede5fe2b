// Small pieces of the sales counter: the totals rows and the marks of the counter's rules in the
// app's style sheet (the generic chips, pills and spinner live in core/widgets).
#pragma once

#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"

#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace tvx {

// The counter's names for its colours.
namespace coloresVentas {
inline constexpr QRgb rojo = colores::rojo;
inline constexpr QRgb rojoAcento = colores::acentoRojo;
inline constexpr QRgb verde = colores::verde;
inline constexpr QRgb verdeClaroAcento = colores::acentoVerdeClaro;
inline constexpr QRgb verdeAcento = colores::acentoVerde;
inline constexpr QRgb naranjaAcento = colores::acentoNaranja;
inline constexpr QRgb ambar = colores::ambar;
inline constexpr QRgb fondoAviso = colores::fondoAmbar;
} // namespace coloresVentas

// Marks a widget for one of the counter's rules in the app's style sheet.
void marcarVentas(QWidget *widget, const char *marca);

// An amount as the totals show it: "-" and the money of its absolute value when negative,
// plainly otherwise (a zero never carries a sign).
QString textoMonto(double monto);

// Under an amount field whose text cannot be read with one meaning ("1,500", "$100").
QString textoMontoIlegible();
// A red line under a field made by crearCampoEtiquetado (or any widget with a box layout); hidden
// while the field is fine.
QLabel *agregarErrorCampo(QWidget *campoEtiquetado);
// Follows an amount field: shows textoMontoIlegible() under it while its text is neither blank
// nor an amount. True while the text is blank or an amount.
bool montoLegible(const QString &texto);
void vigilarMonto(QLineEdit *campo, QLabel *error);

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
