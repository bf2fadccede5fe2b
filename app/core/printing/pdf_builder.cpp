#include "core/printing/pdf_builder.h"

#include "core/utils/fechas.h"
#include "core/utils/formato.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>
#include <functional>

namespace tvx {

namespace {

constexpr qreal kPuntosPorMm = 72.0 / 25.4;
constexpr qreal kRollo80 = 80 * kPuntosPorMm;
constexpr qreal kRollo58 = 58 * kPuntosPorMm;
constexpr qreal kMargenRollo = 4 * kPuntosPorMm;
const QSizeF kCarta(612, 792);
constexpr qreal kMargenCarta = 32;

const QColor kGrisTabla(0xBD, 0xBD, 0xBD);
const QColor kFondoEncabezado(0xEE, 0xEE, 0xEE);
const QColor kGrisPie(0x75, 0x75, 0x75);

struct Estilo
{
    qreal puntos = 12;
    bool negrita = false;
    QColor color = Qt::black;
};

Estilo estilo(qreal puntos, bool negrita = false)
{
    return Estilo{puntos, negrita, Qt::black};
}

// Text is measured on a font many times the final size so hinting and rounding at small sizes
// do not leak into the layout; the paint routine draws with the same unhinted family.
constexpr qreal kAmpliacion = 64;

QFont fuenteMedida(const Estilo &e)
{
    QFont fuente(DocumentoPdf::familiaFuente());
    fuente.setPixelSize(qRound(e.puntos * kAmpliacion));
    fuente.setBold(e.negrita);
    fuente.setHintingPreference(QFont::PreferNoHinting);
    fuente.setKerning(false);
    return fuente;
}

const QFontMetricsF &metricas(const Estilo &e)
{
    static QHash<int, QFontMetricsF> cache;
    const int clave = qRound(e.puntos * 10) * 2 + (e.negrita ? 1 : 0);
    auto it = cache.find(clave);
    if (it == cache.end())
        it = cache.insert(clave, QFontMetricsF(fuenteMedida(e)));
    return *it;
}

qreal altoLinea(const Estilo &e)
{
    return metricas(e).height() / kAmpliacion;
}

qreal anchoDe(const QString &texto, const Estilo &e)
{
    return metricas(e).horizontalAdvance(texto) / kAmpliacion;
}

// The lines a text takes in the given width; explicit line breaks are kept.
QStringList envolver(const QString &texto, const Estilo &e, qreal ancho)
{
    static const QRegularExpression saltos(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QRegularExpression finalBlanco(QStringLiteral("\\s+$"));
    QStringList lineas;
    for (const QString &parrafo : texto.split(saltos)) {
        if (parrafo.trimmed().isEmpty()) {
            lineas << QString();
            continue;
        }
        QTextLayout disposicion(parrafo, fuenteMedida(e));
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        disposicion.setTextOption(opcion);
        disposicion.beginLayout();
        for (QTextLine l = disposicion.createLine(); l.isValid(); l = disposicion.createLine()) {
            l.setLineWidth(qMax<qreal>(ancho, 1) * kAmpliacion);
            lineas << parrafo.mid(l.textStart(), l.textLength()).remove(finalBlanco);
        }
        disposicion.endLayout();
    }
    return lineas;
}

QString moneda(double monto)
{
    return formatearMoneda(monto);
}

QString fechaCompleta(const QDateTime &instante)
{
    return formatearFechaHora(enZonaActiva(instante));
}

bool conTexto(const std::optional<QString> &texto)
{
    return texto && !texto->isEmpty();
}

struct Renglon
{
    QString texto;
    Estilo estilo;
};

// A block of wrapped lines laid out before it is placed (header columns).
struct Bloque
{
    QList<Renglon> renglones;
    qreal ancho = 0;

    void agregar(const QString &texto, const Estilo &e)
    {
        for (const QString &l : envolver(texto, e, ancho))
            renglones.append({l, e});
    }
    qreal alto() const
    {
        qreal total = 0;
        for (const Renglon &r : renglones)
            total += altoLinea(r.estilo);
        return total;
    }
};

struct Celda
{
    QString texto;
    bool negrita = false;
    Qt::Alignment alinear = Qt::AlignLeft;
};

// Flows content down the page. A growing page (the roll) never breaks; a fixed page breaks
// before an element that would cross its bottom margin.
class Maquetador
{
public:
    Maquetador(QSizeF pagina, qreal margen, bool crece)
        : _documento(pagina), _pagina(pagina), _margen(margen), _crece(crece), _y(margen)
    {}

    qreal izquierda() const { return _margen; }
    qreal ancho() const { return _pagina.width() - 2 * _margen; }
    qreal derecha() const { return _margen + ancho(); }
    qreal fondo() const { return _pagina.height() - _margen; }

    DocumentoPdf terminar()
    {
        // Whole points: the PDF writer keeps page heights only to the point.
        if (_crece)
            _documento.establecerTamanoPagina(QSizeF(_pagina.width(), std::ceil(_y + _margen)));
        return std::move(_documento);
    }

    void espacio(qreal alto)
    {
        _y += alto;
        if (!_crece)
            _y = qMin(_y, fondo());
    }

    void texto(const QString &texto, const Estilo &e, Qt::Alignment alineacion = Qt::AlignLeft)
    {
        for (const QString &l : envolver(texto, e, ancho())) {
            const qreal alto = altoLinea(e);
            _asegurar(alto);
            _texto(QRectF(izquierda(), _y, ancho(), alto), l, e, alineacion);
            _y += alto;
        }
    }

    void regla(qreal x, qreal anchoRegla)
    {
        _asegurar(16);
        _reglaEn(x, _y, anchoRegla);
        _y += 16;
    }
    void regla() { regla(izquierda(), ancho()); }

    // A label | amount row; the label wraps beside the amount when it is too long.
    void _filaTotal(const QString &etiqueta, const QString &monto, bool negrita, qreal tamano = 9,
                    std::optional<qreal> x = std::nullopt,
                    std::optional<qreal> anchoFila = std::nullopt)
    {
        const Estilo e = estilo(tamano, negrita);
        const qreal x0 = x.value_or(izquierda());
        const qreal w = anchoFila.value_or(ancho());
        const qreal anchoMonto = anchoDe(monto, e);
        const QStringList lineas = envolver(etiqueta, e, w - anchoMonto - 6);
        const qreal alto = altoLinea(e);
        _asegurar(alto * lineas.size());
        const qreal yMonto = _y;
        for (const QString &l : lineas) {
            _texto(QRectF(x0, _y, w - anchoMonto - 6, alto), l, e, Qt::AlignLeft);
            _y += alto;
        }
        _texto(QRectF(x0, yMonto, w, alto), monto, e, Qt::AlignRight);
    }

    // Two blocks side by side, centred on each other vertically.
    void bloquesLadoALado(const Bloque &izq, const Bloque &der)
    {
        const qreal alto = qMax(izq.alto(), der.alto());
        _asegurar(alto);
        _colocar(izq, izquierda(), _y + (alto - izq.alto()) / 2, Qt::AlignLeft);
        _colocar(der, derecha() - der.ancho, _y + (alto - der.alto()) / 2, Qt::AlignRight);
        _y += alto;
    }

    // A gridded table; on a page break the header row is repeated above the rows that follow.
    void tabla(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
               const QList<qreal> &proporciones)
    {
        qreal suma = 0;
        for (qreal p : proporciones)
            suma += p;
        QList<qreal> bordes{izquierda()};
        for (qreal p : proporciones)
            bordes.append(bordes.last() + ancho() * p / suma);

        const qreal altoEncabezado = _altoFila(encabezado, bordes);
        const auto ponerEncabezado = [&] {
            _asegurar(altoEncabezado);
            _documento.agregar(DocumentoPdf::Relleno{
                QRectF(izquierda(), _y, ancho(), altoEncabezado), kFondoEncabezado});
            _lineaTabla(QLineF(izquierda(), _y, derecha(), _y));
            _fila(encabezado, bordes, altoEncabezado);
        };
        ponerEncabezado();
        for (const QList<Celda> &fila : filas) {
            const qreal alto = _altoFila(fila, bordes);
            if (_y + alto > fondo() && !_crece) {
                _nuevaPagina();
                ponerEncabezado();
            }
            _fila(fila, bordes, alto);
        }
    }

    // Something that sits at the foot of the last page, on a page of its own if it must.
    void alPie(qreal alto, const std::function<void(qreal y)> &colocar)
    {
        if (_y + alto > fondo())
            _nuevaPagina();
        colocar(fondo() - alto);
        _y = fondo();
    }

    void textoEn(const QRectF &caja, const QString &texto, const Estilo &e,
                 Qt::Alignment alineacion)
    {
        _texto(caja, texto, e, alineacion);
    }
    void reglaEn(qreal x, qreal y, qreal anchoRegla) { _reglaEn(x, y, anchoRegla); }

private:
    static constexpr qreal kMargenCelda = 6;
    static Estilo _estiloCelda(const Celda &c) { return estilo(10, c.negrita); }

    void _asegurar(qreal alto)
    {
        if (!_crece && _y + alto > fondo() && _y > _margen)
            _nuevaPagina();
    }

    void _nuevaPagina()
    {
        _documento.nuevaPagina();
        _y = _margen;
    }

    void _texto(const QRectF &caja, const QString &texto, const Estilo &e, Qt::Alignment alineacion)
    {
        _documento.agregar(
            DocumentoPdf::Texto{caja, texto, e.puntos, e.negrita, e.color, alineacion});
    }

    void _reglaEn(qreal x, qreal y, qreal anchoRegla)
    {
        _documento.agregar(
            DocumentoPdf::Linea{QLineF(x, y + 8, x + anchoRegla, y + 8), 1, Qt::black});
    }

    void _colocar(const Bloque &bloque, qreal x, qreal y, Qt::Alignment alineacion)
    {
        for (const Renglon &r : bloque.renglones) {
            const qreal alto = altoLinea(r.estilo);
            _texto(QRectF(x, y, bloque.ancho, alto), r.texto, r.estilo, alineacion);
            y += alto;
        }
    }

    void _lineaTabla(const QLineF &linea)
    {
        _documento.agregar(DocumentoPdf::Linea{linea, 0.5, kGrisTabla});
    }

    qreal _altoFila(const QList<Celda> &fila, const QList<qreal> &bordes) const
    {
        qreal alto = 0;
        for (qsizetype i = 0; i < fila.size() && i + 1 < bordes.size(); ++i) {
            const Estilo e = _estiloCelda(fila[i]);
            const qreal anchoTexto = bordes[i + 1] - bordes[i] - 2 * kMargenCelda;
            alto = qMax(alto, envolver(fila[i].texto, e, anchoTexto).size() * altoLinea(e));
        }
        return alto + 2 * kMargenCelda;
    }

    // _celda for each cell, then the cell borders below and between them.
    void _fila(const QList<Celda> &fila, const QList<qreal> &bordes, qreal alto)
    {
        for (qsizetype i = 0; i < fila.size() && i + 1 < bordes.size(); ++i) {
            const Estilo e = _estiloCelda(fila[i]);
            const qreal x = bordes[i] + kMargenCelda;
            const qreal anchoTexto = bordes[i + 1] - bordes[i] - 2 * kMargenCelda;
            qreal y = _y + kMargenCelda;
            for (const QString &l : envolver(fila[i].texto, e, anchoTexto)) {
                _texto(QRectF(x, y, anchoTexto, altoLinea(e)), l, e, fila[i].alinear);
                y += altoLinea(e);
            }
        }
        for (qreal x : bordes)
            _lineaTabla(QLineF(x, _y, x, _y + alto));
        _lineaTabla(QLineF(izquierda(), _y + alto, derecha(), _y + alto));
        _y += alto;
    }

    DocumentoPdf _documento;
    QSizeF _pagina;
    qreal _margen;
    bool _crece;
    qreal _y;
};

} // namespace

DocumentoPdf PdfBuilder::ticketVenta(const EmpresaTicketInfo &empresa, const ReciboData &recibo,
                                     bool ancho80mm)
{
    // The roll's height is only known at the end; the page grows with the content.
    Maquetador m(QSizeF(ancho80mm ? kRollo80 : kRollo58, 0), kMargenRollo, true);

    m.texto(empresa.nombre, estilo(12, true), Qt::AlignHCenter);
    const QString direccion = empresa.direccionCompleta();
    if (!direccion.isEmpty())
        m.texto(direccion, estilo(8), Qt::AlignHCenter);
    if (empresa.rfc)
        m.texto(QString(QStringLiteral("RFC: ") + *empresa.rfc), estilo(8), Qt::AlignHCenter);
    if (empresa.telefono)
        m.texto(QString(QStringLiteral("Tel: ") + *empresa.telefono), estilo(8), Qt::AlignHCenter);
    m.espacio(6);

    m.texto(recibo.folio, estilo(9));
    m.texto(fechaCompleta(recibo.fecha), estilo(9));
    m.texto(QString(QStringLiteral("Atiende: ") + recibo.atiende), estilo(9));
    if (recibo.cliente)
        m.texto(QString(QStringLiteral("Cliente: ") + *recibo.cliente), estilo(9));
    m.regla();

    for (const ReciboLinea &l : recibo.lineas) {
        m.texto(l.nombre, estilo(9));
        m._filaTotal(QString(QStringLiteral("  ") + QString::number(l.cantidad) +
                             QStringLiteral(" x ") + moneda(l.precioUnitario)),
                     moneda(l.importe), false);
        m.espacio(3);
    }
    m.regla();

    m._filaTotal(QStringLiteral("Subtotal"), moneda(recibo.subtotal), false);
    if (recibo.descuento > 0)
        m._filaTotal(QStringLiteral("Descuento"), moneda(-recibo.descuento), false);
    m._filaTotal(QStringLiteral("TOTAL"), moneda(recibo.total), true, 12);
    m.espacio(6);

    for (const ReciboPago &pago : recibo.pagos)
        m._filaTotal(etiquetaPago(pago.metodo), moneda(pago.monto), false);
    if (recibo.cambio > 0)
        m._filaTotal(QStringLiteral("Cambio"), moneda(recibo.cambio), true);
    m.espacio(10);

    m.texto(QStringLiteral("Gracias por su compra"), estilo(9), Qt::AlignHCenter);
    return m.terminar();
}

DocumentoPdf PdfBuilder::cotizacion(const EmpresaTicketInfo &empresa, const QDateTime &fecha,
                                    const std::optional<QDateTime> &vigencia, const QString &folio,
                                    const QList<ReciboLinea> &lineas, const QString &cliente,
                                    double descuento, double subtotal, double total,
                                    const std::optional<QString> &notas)
{
    Maquetador m(kCarta, kMargenCarta, false);

    Bloque titulo;
    const QString cotizacionTexto = QStringLiteral("COTIZACIÓN");
    titulo.ancho = qMin(m.ancho() / 2, qMax(anchoDe(cotizacionTexto, estilo(16, true)),
                                            anchoDe(folio, estilo(11))));
    titulo.agregar(cotizacionTexto, estilo(16, true));
    titulo.agregar(folio, estilo(11));
    Bloque compania;
    compania.ancho = m.ancho() - titulo.ancho - 16;
    compania.agregar(empresa.nombre, estilo(18, true));
    const QString direccion = empresa.direccionCompleta();
    if (!direccion.isEmpty())
        compania.agregar(direccion, estilo(10));
    if (empresa.rfc)
        compania.agregar(QString(QStringLiteral("RFC: ") + *empresa.rfc), estilo(10));
    if (empresa.telefono)
        compania.agregar(QString(QStringLiteral("Tel: ") + *empresa.telefono), estilo(10));
    m.bloquesLadoALado(compania, titulo);
    m.espacio(20);

    if (vigencia)
        m._filaTotal(QString(QStringLiteral("Fecha: ") + fechaCompleta(fecha)),
                     QString(QStringLiteral("Vigencia: ") + fechaCompleta(*vigencia)), false, 12);
    else
        m.texto(QString(QStringLiteral("Fecha: ") + fechaCompleta(fecha)), estilo(12));
    m.texto(QString(QStringLiteral("Cliente: ") + cliente), estilo(12));
    m.espacio(16);

    QList<QList<Celda>> filas;
    filas.reserve(lineas.size());
    for (const ReciboLinea &l : lineas)
        filas.append({Celda{l.nombre}, Celda{QString::number(l.cantidad), false, Qt::AlignHCenter},
                      Celda{moneda(l.precioUnitario), false, Qt::AlignRight},
                      Celda{moneda(l.importe), false, Qt::AlignRight}});
    m.tabla({Celda{QStringLiteral("Producto"), true},
             Celda{QStringLiteral("Cant."), true, Qt::AlignHCenter},
             Celda{QStringLiteral("Precio unit."), true, Qt::AlignRight},
             Celda{QStringLiteral("Importe"), true, Qt::AlignRight}},
            filas, {4, 1, 1.5, 1.5});
    m.espacio(12);

    const qreal anchoTotales = 220;
    const qreal xTotales = m.derecha() - anchoTotales;
    m._filaTotal(QStringLiteral("Subtotal"), moneda(subtotal), false, 11, xTotales, anchoTotales);
    if (descuento > 0)
        m._filaTotal(QStringLiteral("Descuento"), moneda(-descuento), false, 11, xTotales,
                     anchoTotales);
    m.regla(xTotales, anchoTotales);
    m._filaTotal(QStringLiteral("Total"), moneda(total), true, 13, xTotales, anchoTotales);

    if (conTexto(notas)) {
        m.espacio(20);
        m.texto(QStringLiteral("Notas:"), estilo(12, true));
        m.texto(*notas, estilo(12));
    }

    const Estilo pie{8, false, kGrisPie};
    const QStringList aviso = envolver(
        QStringLiteral("Esta cotización no representa una factura ni un comprobante de pago. "
                       "Precios sujetos a cambio sin previo aviso una vez vencida la vigencia."),
        pie, m.ancho());
    m.alPie(16 + aviso.size() * altoLinea(pie), [&](qreal y) {
        m.reglaEn(m.izquierda(), y, m.ancho());
        y += 16;
        for (const QString &l : aviso) {
            m.textoEn(QRectF(m.izquierda(), y, m.ancho(), altoLinea(pie)), l, pie, Qt::AlignLeft);
            y += altoLinea(pie);
        }
    });
    return m.terminar();
}

DocumentoPdf PdfBuilder::comprobanteEntrega(const std::optional<QString> &direccion,
                                            const EmpresaTicketInfo &empresa,
                                            const QDateTime &fecha, const QString &folio,
                                            const std::optional<QString> &cliente,
                                            const std::optional<QString> &repartidor,
                                            double totalVenta, const std::optional<QString> &notas)
{
    Maquetador m(kCarta, kMargenCarta, false);

    m.texto(empresa.nombre, estilo(16, true));
    m.espacio(4);
    m.texto(QStringLiteral("COMPROBANTE DE ENTREGA"), estilo(14, true));
    m.texto(folio, estilo(12));
    m.espacio(20);

    m.texto(QString(QStringLiteral("Fecha: ") + fechaCompleta(fecha)), estilo(12));
    if (cliente)
        m.texto(QString(QStringLiteral("Cliente: ") + *cliente), estilo(12));
    if (direccion)
        m.texto(QString(QStringLiteral("Dirección de entrega: ") + *direccion), estilo(12));
    if (repartidor)
        m.texto(QString(QStringLiteral("Repartidor: ") + *repartidor), estilo(12));
    m.espacio(10);
    m.texto(QString(QStringLiteral("Total de la venta: ") + moneda(totalVenta)), estilo(12, true));
    if (conTexto(notas)) {
        m.espacio(10);
        m.texto(QString(QStringLiteral("Notas: ") + *notas), estilo(12));
    }

    const Estilo leyenda = estilo(12);
    const qreal anchoFirma = 200;
    m.alPie(16 + altoLinea(leyenda), [&](qreal y) {
        const auto firma = [&](qreal x, const QString &texto) {
            m.reglaEn(x, y, anchoFirma);
            m.textoEn(QRectF(x, y + 16, anchoFirma, altoLinea(leyenda)), texto, leyenda,
                      Qt::AlignHCenter);
        };
        firma(m.izquierda(), QStringLiteral("Firma de quien entrega"));
        firma(m.derecha() - anchoFirma, QStringLiteral("Firma de quien recibe"));
    });
    return m.terminar();
}

} // namespace tvx
