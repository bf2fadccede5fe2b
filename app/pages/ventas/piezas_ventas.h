// Small pieces of the sales counter: the totals rows and the counter's own style rules (the
// generic chips, pills and spinner live in core/widgets).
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
