/*
 * Draws one quote as a card and decides from its state which actions it offers. The state string
 * is looked up in a fixed table for its label and colour, and the same string then picks the
 * buttons and whether a validity line appears. A click is passed straight on as one of the card's
 * signals, so the card changes nothing by itself. After construction only the customer's name can
 * be replaced; a new state or a new busy flag needs a new card. The reading methods take their
 * answers from the widgets as shown.
 */
#include "pages/cotizaciones/cotizacion_card.h"

#include "core/utils/formato.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// The state's label in bold on a fully rounded tint of its colour.
class ChipEstado : public QLabel
{
public:
    ChipEstado(const EstadoCotizacion &estado, QWidget *padre)
        : QLabel(estado.etiqueta, padre), _color(estado.color)
    {
        // A state outside the table shows its raw value here, so the text must not be taken for
        // markup.
        setTextFormat(Qt::PlainText);
        setFont(fuente(tema::textoPequeno, QFont::Bold));
        colorearTexto(this, QColor(_color));
        setContentsMargins(10, 4, 10, 4);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        {
            // The inner scope ends this painter before the base class opens its own on the same
            // widget; the tint has to be down first or it would cover the text.
            QPainter pintor(this);
            pintor.setRenderHint(QPainter::Antialiasing);
            pintor.setPen(Qt::NoPen);
            pintor.setBrush(colorConOpacidad(_color, 0.16));
            // Half a pixel off each side keeps the smoothed edge inside the widget. A chip 24 high
            // gives a box of 23 and a radius of 11.5, so the ends are half circles.
            const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            pintor.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
        }
        QLabel::paintEvent(evento);
    }

private:
    QRgb _color;
};

// Exact, case-sensitive match against any of the listed states.
bool en(const QString &estado, std::initializer_list<const char16_t *> estados)
{
    for (const char16_t *uno : estados)
        if (estado == QStringView(uno))
            return true;
    return false;
}

} // namespace

const QList<EstadoCotizacion> &estadosCotizacion()
{
    // Built on the first call and kept, so the reference stays valid. The page makes its filter
    // chips from it in this order.
    static const QList<EstadoCotizacion> tabla = {
        {u"abierta"_s, u"Abierta"_s, colores::informacion},
        {u"apartada"_s, u"Apartada"_s, colores::aviso},
        {u"parcial"_s, u"Parcial"_s, colores::morado},
        {u"vendida"_s, u"Vendida"_s, colores::exito},
        {u"cancelada"_s, u"Cancelada"_s, colores::grisPizarra},
        {u"vencida"_s, u"Vencida"_s, colores::error},
    };
    return tabla;
}

EstadoCotizacion estadoCotizacion(const QString &valor)
{
    for (const EstadoCotizacion &estado : estadosCotizacion())
        if (estado.valor == valor)
            return estado;
    // An unknown value still gives a usable row: "x" comes back with "x" as both value and label.
    return {valor, valor, colores::gris};
}

CotizacionCard::CotizacionCard(const Cotizacion &cotizacion, const QString &nombreCliente,
                               bool ocupada, QWidget *padre)
    : QFrame(padre), _cotizacion(cotizacion)
{
    setObjectName(u"cotizacionCard"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(18, 16, 18, 14);
    columna->setSpacing(8);

    auto *arriba = new QHBoxLayout;
    auto *titulos = new QVBoxLayout;
    titulos->setSpacing(2);
    auto *folio = crearEtiqueta(cotizacion.folio ? *cotizacion.folio : u"Sin folio"_s, this);
    folio->setObjectName(u"folio"_s);
    folio->setFont(fuente(16, QFont::Bold));
    titulos->addWidget(folio);
    _cliente = crearEtiqueta(nombreCliente, this);
    _cliente->setObjectName(u"cliente"_s);
    colorearTexto(_cliente, QColor(colores::textoSecundario));
    titulos->addWidget(_cliente);
    arriba->addLayout(titulos, 1);
    _estado = new ChipEstado(estadoCotizacion(cotizacion.estado), this);
    arriba->addWidget(_estado, 0, Qt::AlignTop);
    columna->addLayout(arriba);

    // The count is of lines, not units: two lines of 5 pieces each count as 2.
    auto *total = crearEtiqueta(
        u"Total: %1 · %2"_s.arg(
            formatearMoneda(cotizacion.total),
            formatearCantidad(cotizacion.detalles.size(), u"%1 producto"_s, u"%1 productos"_s)),
        this);
    total->setObjectName(u"total"_s);
    columna->addWidget(total);

    const QString &estado = cotizacion.estado;
    if (cotizacion.fechaVencimiento && en(estado, {u"abierta", u"apartada"})) {
        // The date can run out while the state is still "abierta": the line then reads "Vencida",
        // yet the chip and the buttons keep following the state.
        const bool vencida = cotizacion.estaVencida();
        _vigencia =
            crearEtiqueta(vencida ? u"Vencida"_s
                                  : u"Vence: %1"_s.arg(formatearInstante(
                                        *cotizacion.fechaVencimiento, u"yyyy-MM-dd HH:mm:ss"_s)),
                          this);
        _vigencia->setObjectName(u"vigencia"_s);
        _vigencia->setFont(fuente(tema::textoPequeno));
        colorearTexto(_vigencia,
                         QColor(vencida ? colores::error : colores::textoSecundario));
        columna->addWidget(_vigencia);
    }

    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    // Captures by reference, which holds because it runs only inside this constructor. The order
    // of the calls below is the order of the row and of acciones().
    const auto agregar = [&](const QString &texto, VarianteBoton variante, Icono cual,
                             void (CotizacionCard::*senal)()) {
        auto *boton = crearBoton(texto, variante, this);
        boton->setIcon(icono(cual, QColor(colores::primario)));
        // A busy quote disables the whole row, printing included.
        boton->setEnabled(!ocupada);
        connect(boton, &QPushButton::clicked, this, senal);
        fila->addWidget(boton);
        _botones.append(boton);
    };
    if (estado == u"abierta")
        agregar(u"Apartar"_s, VarianteBoton::contorno, Icono::candado, &CotizacionCard::apartar);
    if (en(estado, {u"apartada", u"vencida"}))
        agregar(u"Reabrir"_s, VarianteBoton::contorno, Icono::refrescar, &CotizacionCard::reabrir);
    if (en(estado, {u"abierta", u"apartada", u"parcial"}))
        agregar(u"Convertir a venta"_s, VarianteBoton::tonal, Icono::puntoDeVenta,
                &CotizacionCard::convertir);
    // The test is by exclusion, so a state outside the table also gets this button. A "vencida"
    // quote ends up with Reabrir, Cancelar and Imprimir.
    if (!en(estado, {u"vendida", u"cancelada"}))
        agregar(u"Cancelar"_s, VarianteBoton::texto, Icono::cerrar, &CotizacionCard::cancelar);
    agregar(u"Imprimir"_s, VarianteBoton::contorno, Icono::impresora, &CotizacionCard::imprimir);
    fila->addStretch(1);
    columna->addLayout(fila);
}

void CotizacionCard::establecerCliente(const QString &nombre)
{
    _cliente->setText(nombre);
}

QStringList CotizacionCard::acciones() const
{
    QStringList etiquetas;
    for (const QPushButton *boton : _botones)
        etiquetas.append(boton->text());
    return etiquetas;
}

QPushButton *CotizacionCard::boton(const QString &etiqueta) const
{
    // The label serves as the key: the constructor adds each one at most once, so the first match
    // is the only one. An action the state does not offer gives null.
    for (QPushButton *boton : _botones)
        if (boton->text() == etiqueta)
            return boton;
    return nullptr;
}

QString CotizacionCard::textoEstado() const
{
    return _estado->text();
}

QColor CotizacionCard::colorEstado() const
{
    return _estado->palette().color(QPalette::WindowText);
}

QString CotizacionCard::textoVigencia() const
{
    return _vigencia ? _vigencia->text() : QString();
}

QColor CotizacionCard::colorVigencia() const
{
    // Without a validity line the colour is an invalid QColor, to match the empty text.
    return _vigencia ? _vigencia->palette().color(QPalette::WindowText) : QColor();
}

} // namespace tvx
