#pragma once

#include "core/printing/empresa_ticket_info.h"
#include "core/printing/printer_settings.h"
#include "core/printing/recibo_data.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tvx {

// Lays a sale ticket out as the ESC/POS byte stream of a thermal receipt printer: fixed-width
// text lines, a few print-mode commands, the drawer pulse and the paper cut.
class EscPosBuilder
{
public:
    explicit EscPosBuilder(AnchoPapel ancho = AnchoPapel::mm80,
                           CodificacionTexto codificacion = CodificacionTexto::asciiSeguro);

    AnchoPapel ancho() const { return _ancho; }
    const QByteArray &bytes() const { return _bytes; }

    void inicializar();
    void alinear(int n); // 0 left, 1 centre
    void negritas(bool activas);
    void tamano(bool dobleAncho, bool dobleAlto);
    void linea(const QString &texto = QString());
    void cortarPapel();
    void abrirCajon();

    // Starts from empty bytes, so one builder can build several tickets.
    QByteArray construirTicketVenta(bool abrirCajonAlFinal, const EmpresaTicketInfo &empresa,
                                    const ReciboData &recibo);

private:
    int _columnas() const;
    QString _separador() const;
    void _agregarTexto(const QString &texto);
    static QString _quitarAcentos(const QString &texto);
    static QString _imprimible(const QString &texto);
    QStringList _envolver(const QString &texto) const;
    QStringList _dosColumnas(const QString &izquierda, const QString &derecha) const;
    static QString _moneda(double monto);
    static QString _fechaLegible(const QDateTime &instante);

    AnchoPapel _ancho;
    CodificacionTexto _codificacion;
    QByteArray _bytes;
};

} // namespace tvx
