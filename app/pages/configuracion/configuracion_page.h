#pragma once

#include "core/printing/printer_settings.h"
#include "core/widgets/pagina_seccion.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;
class IndicadorCircular;
struct EmpresaTicketInfo;
struct ReciboData;

// This PC's settings: how it prints tickets (kept in its own preferences, never on the server)
// and the sign-out, or the change of user on a paired PIN device.
class ConfiguracionPage : public PaginaSeccion
{
    Q_OBJECT
public:
    ConfiguracionPage(QString companyName, std::function<void()> onCerrarSesion,
                      bool esDispositivoPin, QWidget *parent = nullptr);

    const QString &companyName() const { return _companyName; }
    const std::function<void()> &onCerrarSesion() const { return _onCerrarSesion; }
    bool esDispositivoPin() const { return _esDispositivoPin; }

    // The settings as the form holds them: mode, width and drawer as chosen, IP and port as last
    // loaded or saved.
    const PrinterSettings &ajustes() const { return _ajustes; }
    bool guardando() const { return _guardando; }

    QAbstractButton *botonModoSistema() const { return _modoSistema; }
    QAbstractButton *botonModoRed() const { return _modoRed; }
    QAbstractButton *botonAncho58() const { return _ancho58; }
    QAbstractButton *botonAncho80() const { return _ancho80; }
    QCheckBox *interruptorCajon() const { return _cajon; }
    CampoTexto *campoIp() const { return _campoIp; }
    CampoTexto *campoPuerto() const { return _campoPuerto; }
    QPushButton *botonGuardar() const { return _guardar; }
    QPushButton *botonTicketPrueba() const { return _ticketPrueba; }
    QPushButton *botonSesion() const { return _sesion; }

    // The fixed header and receipt of the test ticket.
    static EmpresaTicketInfo empresaDePrueba(const QString &nombre);
    static ReciboData reciboDePrueba();

protected:
    QCoro::Task<> cargar() override;

private:
    void _cargarConfig();
    QCoro::Task<> _guardarConfig();
    QCoro::Task<> _imprimirTicketDePrueba();
    // Shows what the current settings say: the chosen options and the network-only rows.
    void _pintar();
    void _pintarBotones();

    QString _companyName;
    std::function<void()> _onCerrarSesion;
    bool _esDispositivoPin = false;

    PrinterSettings _ajustes;
    bool _guardando = false;
    bool _imprimiendo = false;

    QAbstractButton *_modoSistema = nullptr;
    QAbstractButton *_modoRed = nullptr;
    QLabel *_descripcionModo = nullptr;
    QWidget *_filaRed = nullptr;
    CampoTexto *_campoIp = nullptr;
    CampoTexto *_campoPuerto = nullptr;
    QAbstractButton *_ancho58 = nullptr;
    QAbstractButton *_ancho80 = nullptr;
    QWidget *_filaCajon = nullptr;
    QCheckBox *_cajon = nullptr;
    QPushButton *_guardar = nullptr;
    QPushButton *_ticketPrueba = nullptr;
    IndicadorCircular *_giroTicket = nullptr;
    QPushButton *_sesion = nullptr;
};

} // namespace tvx
