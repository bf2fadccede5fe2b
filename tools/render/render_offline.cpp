// The failed-sales strip and its dialog, over a queue kept in a temporary folder.
#include "registro_render.h"

#include "core/offline/cola_ventas_service.h"
#include "core/offline/ventas_error_banner.h"
#include "core/plataforma/caja_clave_valor.h"

#include <QDir>
#include <QTemporaryDir>

using namespace tvx;

namespace render_offline {

namespace {

// Makes a queued sale already marked as failed. A null error stands for a sale that failed without
// leaving any text.
VentaPendiente venta(int n, std::optional<QString> error, double monto)
{
    VentaPendiente v;
    // Pads the number to five digits, so 1 gives venta-00001 and ids sort as text in the same
    // order as their numbers.
    v.idVentaLocal = QStringLiteral("venta-%1").arg(n, 5, 10, QLatin1Char('0'));
    Json pago = Json::object();
    pago["metodo_pago"] = "efectivo";
    pago["monto"] = monto;
    v.payload = Json::object();
    v.payload["id_empresa"] = "12";
    v.payload["pagos"] = Json::array({pago});
    // The payload repeats the local id, which is also the key colaCon stores the sale under; the
    // three must agree.
    v.payload["id_venta_local"] = aStd(v.idVentaLocal);
    // Sales are seven minutes apart: n = 1 is 09:07. QTime wraps at midnight and the date stays,
    // so n = 129 reads 00:03 of the same day and times stop following n from there.
    v.creadoEn = QDateTime(QDate(2025, 3, 1), QTime(9, 0).addSecs(n * 420), Qt::LocalTime);
    v.estado = VentaPendiente::estadoError();
    v.ultimoError = std::move(error);
    return v;
}

// A fresh queue holding these sales, in a folder of this program's own.
void colaCon(const QList<VentaPendiente> &ventas)
{
    // Static, so the folder lasts until the program ends and later calls reuse its path.
    static QTemporaryDir carpeta;
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta.path());
    // The queue is closed before its files are deleted, so it does not keep using a box that has
    // gone.
    ColaVentasService::cerrar();
    QDir(carpeta.path()).removeRecursively();
    // removeRecursively deletes the folder itself too, so it has to be created again.
    QDir().mkpath(carpeta.path());
    {
        // Relaxed durability: only the drawing matters here.
        CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::normal);
        for (const VentaPendiente &v : ventas)
            caja.escribir(v.idVentaLocal, serializarJson(v.toJson()));
    }
    // The inner block has already destroyed caja, so the service opens the box after the writer
    // has finished with it.
    ColaVentasService::inicializar();
}

QString rechazo(const QString &detalle)
{
    return QStringLiteral("POST /ventas: respuesta con error (HTTP 422)\nError: "
                          "NetworkException(TipoErrorRed.errorValidacion): ") +
           detalle;
}

QWidget *strip(QWidget *ventana, int ancho)
{
    auto *banner = new VentasErrorBanner(ventana);
    // No layout sizes the strip, so its width comes from the render and its height from the
    // widget's own constant.
    banner->resize(ancho, VentasErrorBanner::kAltura);
    return banner;
}

} // namespace

TVX_RENDER(ventas_error_banner_una)
{
    colaCon({venta(1, rechazo(QStringLiteral("Stock insuficiente")), 150.5)});
    return strip(ventana, 1000);
}

TVX_RENDER(ventas_error_banner_1234_angosta)
{
    QList<VentaPendiente> ventas;
    for (int n = 0; n < 1234; ++n)
        ventas.append(venta(n, rechazo(QStringLiteral("Stock insuficiente")), 10));
    colaCon(ventas);
    return strip(ventana, 360); // the text is cut with an ellipsis
}

TVX_RENDER(ventas_con_error_dialogo)
{
    // Covers a rejection by the server, a failure with no text and a lost connection.
    colaCon({venta(1, rechazo(QStringLiteral("Stock insuficiente para Balata delantera")), 150.5),
             venta(2, std::nullopt, 1234.0),
             venta(3,
                   QStringLiteral("POST /ventas: error de conexión\nError: NetworkException("
                                  "TipoErrorRed.sinConexion): No se pudo conectar con el servidor. "
                                  "Verifica que el servidor esté encendido e intenta de nuevo."),
                   89.9)});
    auto *dialogo = new DialogoVentasConError(ventana);
    dialogo->show();
    return dialogo;
}

TVX_RENDER(ventas_con_error_dialogo_larga)
{
    QList<VentaPendiente> ventas;
    // Amounts grow from 0 for the first sale to 1094.50 (99.5 × 11) for the last.
    for (int n = 0; n < 12; ++n)
        ventas.append(
            venta(n, rechazo(QStringLiteral("Cliente sin crédito disponible")), 99.5 * n));
    colaCon(ventas);
    auto *dialogo = new DialogoVentasConError(ventana);
    dialogo->show();
    return dialogo;
}

TVX_RENDER(ventas_con_error_dialogo_vacio)
{
    // Still needed with no sales: it clears whatever an earlier render left in the queue.
    colaCon({});
    auto *dialogo = new DialogoVentasConError(ventana);
    dialogo->show();
    return dialogo;
}

} // namespace render_offline
