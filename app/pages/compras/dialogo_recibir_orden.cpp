/*
 * Shows one quantity field for each order line with units still pending, checks what was typed and
 * sends the accepted quantities through the purchases service. The constructor fills three
 * parallel lists, so that one index reaches a row's line data, field and pending label.
 * confirmar() walks them, hands the base dialog a save operation and starts it. actualizarOrden()
 * puts reloaded line data into the same rows, and the next confirmation checks against it.
 */
#include "pages/compras/dialogo_recibir_orden.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/tema.h"
#include "pages/compras/compras_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The id and lines are taken by value so that the coroutine owns them while suspended; the service
// is a bare pointer and must outlive the send.
QCoro::Task<> enviarRecepcion(ComprasService *servicio, QString idCompra,
                              QList<LineaRecibida> lineas)
{
    co_await escrituraHecha(servicio->recibirOrden(std::move(idCompra), std::move(lineas)));
}

QString textoPendiente(const DetalleCompra &d)
{
    return u"Pendiente: %1 de %2"_s.arg(formatearEntero(d.cantidadPendiente()),
                                        formatearEntero(d.cantidad));
}

} // namespace

DialogoRecibirOrden::DialogoRecibirOrden(ComprasService *servicio, Compra orden, QWidget *padre)
    : DialogoGuardado(u"Recibir orden %1"_s.arg(orden.folio.value_or(QString())),
                      u"Confirmar recepción"_s, 460, padre),
      _servicio(servicio), _orden(std::move(orden))
{
    setObjectName(u"dialogoRecibirOrden"_s);
    auto *indicacion = crearEtiqueta(u"Cuánto llegó de cada producto:"_s);
    contenido()->addWidget(indicacion);
    // Finished lines get no row, so an index counts pending lines only: with A finished, B and C
    // get 0 and 1.
    for (const DetalleCompra &d : std::as_const(_orden.detalles)) {
        if (!d.pendiente())
            continue;
        _pendientes.append(d);
        auto *fila = new QHBoxLayout;
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *nombre = new EtiquetaRecortada(d.nombreProducto);
        nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
        textos->addWidget(nombre);
        auto *pendiente = new QLabel(textoPendiente(d));
        pendiente->setObjectName(u"pendiente"_s);
        _textosPendiente.append(pendiente);
        pendiente->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(pendiente, QColor(colores::textoSecundario));
        textos->addWidget(pendiente);
        fila->addLayout(textos, 1);
        // A label, not a placeholder: the field starts filled, and must still say what it is.
        auto *campo = new QVBoxLayout;
        campo->setSpacing(2);
        auto *etiqueta = new QLabel(u"Recibe"_s);
        etiqueta->setObjectName(u"etiquetaRecibe"_s);
        etiqueta->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
        campo->addWidget(etiqueta);
        // Plain digits, because confirmar() reads this text with toLongLong(), which rejects
        // thousands separators.
        auto *recibe = new QLineEdit(QString::number(d.cantidadPendiente()));
        recibe->setObjectName(u"recibe"_s);
        recibe->setInputMethodHints(Qt::ImhDigitsOnly);
        recibe->setFixedWidth(90);
        etiqueta->setBuddy(recibe);
        campo->addWidget(recibe);
        fila->addLayout(campo);
        _campos.append(recibe);
        contenido()->addLayout(fila);
    }
    // Without this, a click could also run what the base class connected to the button, past the
    // checks in confirmar().
    disconnect(botonAceptar(), &QPushButton::clicked, this, nullptr);
    connect(botonAceptar(), &QPushButton::clicked, this, &DialogoRecibirOrden::confirmar);
}

void DialogoRecibirOrden::confirmar()
{
    if (ocupado())
        return;
    QList<LineaRecibida> lineas;
    for (qsizetype i = 0; i < _pendientes.size(); ++i) {
        const DetalleCompra &d = _pendientes.at(i);
        bool ok = false;
        const qint64 cantidad = _campos.at(i)->text().trimmed().toLongLong(&ok);
        // Blank, unreadable, zero or negative text counts as nothing received, so the line is left
        // out without a message.
        if (!ok || cantidad < 1)
            continue;
        // One line over its limit stops the whole confirmation before anything is sent: with 4
        // pending, 4 passes and 5 does not.
        if (cantidad > d.cantidadPendiente()) {
            avisoError()->mostrar(u"No puedes recibir más de %1 de \"%2\""_s.arg(
                formatearEntero(d.cantidadPendiente()), d.nombreProducto));
            return;
        }
        lineas.append(LineaRecibida{d.idDetalleCompra, cantidad});
    }
    if (lineas.isEmpty()) {
        avisoError()->mostrar(u"Indica al menos una cantidad a recibir"_s);
        return;
    }
    // The captured copies keep what passed the checks, even if a field is edited during the save.
    establecerGuardar([this, servicio = _servicio, id = _orden.idCompra, lineas] {
        _enviadas = lineas;
        return enviarRecepcion(servicio, id, lineas);
    });
    lanzarSinEsperar(enviar());
}

void DialogoRecibirOrden::actualizarOrden(const Compra &orden)
{
    // Rows are matched by id, not position. A row whose id is absent from the reloaded order keeps
    // its old data, and one now at 0 pending stays but refuses any quantity from 1 up.
    for (qsizetype i = 0; i < _pendientes.size(); ++i) {
        for (const DetalleCompra &d : orden.detalles) {
            if (d.idDetalleCompra != _pendientes.at(i).idDetalleCompra)
                continue;
            _pendientes[i] = d;
            _textosPendiente.at(i)->setText(textoPendiente(d));
        }
    }
}

} // namespace tvx
