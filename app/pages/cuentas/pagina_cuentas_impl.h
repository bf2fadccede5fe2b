// The ledger-dependent half of the accounts pages, included only by the two pages' sources,
// which instantiate it with their traits.
#pragma once

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/network/user_session.h"
#include "core/services/usuario_service.h"
#include "core/utils/desenlace.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/llamada_servicio.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "pages/cuentas/pagina_cuentas.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <memory>

namespace tvx {

namespace detalle_cuentas {

inline QString textoSinUsuario()
{
    return QStringLiteral("No se pudo identificar al usuario que registra el pago. Vuelve a "
                          "iniciar sesión.");
}

// The class of a member pointer.
template <class Miembro> struct ClaseDe;
template <class Clase, class Valor> struct ClaseDe<Valor Clase::*>
{
    using Tipo = Clase;
};

} // namespace detalle_cuentas

// What a ledger's traits name rather than write: its accounts service (which gives the account
// and summary types), the request that lists its parties, the ids that tie an account to its
// party and to itself, and its opening-balance import. A page's traits derive from it and add
// their texts (`textos`), the payment dialog's title (`tituloPago`), the summary's figures
// (`figuras`) and, if the card shows one, its extra line (`lineaExtra`).
template <class ServicioLibro, auto listarPartes, auto idDeParte, auto parteDeCuenta,
          auto idDeCuenta, class DialogoImportacion>
struct RasgosLibro
{
    using Servicio = ServicioLibro;
    using Cuenta = typename Servicio::Cuenta;
    using Resumen = typename Servicio::Resumen;
    using Parte = typename detalle_cuentas::ClaseDe<decltype(idDeParte)>::Tipo;
    using Importacion = DialogoImportacion;

    static QCoro::Task<QList<Parte>> obtenerPartes(QString idEmpresa)
    {
        return llamadaServicio<listarPartes>(std::move(idEmpresa));
    }
    static const QString &idParte(const Parte &parte) { return parte.*idDeParte; }
    static const QString &idParteDe(const Cuenta &cuenta) { return cuenta.*parteDeCuenta; }
    static const QString &idCuenta(const Cuenta &cuenta) { return cuenta.*idDeCuenta; }
    static std::optional<QString> lineaExtra(const Cuenta &) { return std::nullopt; }
};

template <class Rasgos> struct PaginaCuentas<Rasgos>::Estado
{
    typename Rasgos::Servicio servicio;
    UsuarioService usuarios;
    UserSession sesion;
    QList<typename Rasgos::Cuenta> cuentas;
    QList<typename Rasgos::Parte> partes;
    std::optional<typename Rasgos::Resumen> resumen;
};

template <class Rasgos>
PaginaCuentas<Rasgos>::PaginaCuentas(QString companyId, QWidget *padre)
    : PaginaCuentasBase(std::move(companyId), Rasgos::textos(), padre),
      _estado(std::make_unique<Estado>())
{
    pintarResumen(std::nullopt);
}

template <class Rasgos> PaginaCuentas<Rasgos>::~PaginaCuentas() = default;

template <class Rasgos> qsizetype PaginaCuentas<Rasgos>::cantidadCuentas() const
{
    return _estado->cuentas.size();
}

template <class Rasgos> AsistenteImportacion *PaginaCuentas<Rasgos>::crearImportacion()
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return new
        typename Rasgos::Importacion(companyId(), rutinas.seleccionar, rutinas.guardar, this);
}

template <class Rasgos> QCoro::Task<> PaginaCuentas<Rasgos>::cargar()
{
    using namespace detalle_cuentas;
    QPointer<PaginaCuentasBase> self(this);
    const int numero = guardia().iniciar();
    establecerError(std::nullopt);
    actualizarIndicador();

    std::optional<QString> idActivo;
    try {
        if (const std::optional<UsuarioActivo> activo = co_await _estado->sesion.cargar())
            idActivo = activo->id;
    } catch (...) {
        reportarSalvoConexion(std::current_exception());
    }
    if (!self || !guardia().vigente(numero))
        co_return;

    // The four start together; each is awaited, so none outlives its answer unread.
    Estado &e = *_estado;
    const QString empresa = companyId();
    auto tareaCuentas = capturar(e.servicio.listarCuentas(empresa, soloPendientes()));
    auto tareaPartes = capturar(Rasgos::obtenerPartes(empresa));
    auto tareaUsuarios = capturar(e.usuarios.obtenerUsuarios(empresa));
    auto tareaResumen = capturar(e.servicio.obtenerResumen(empresa));
    auto cuentas = co_await std::move(tareaCuentas);
    auto partes = co_await std::move(tareaPartes);
    auto usuarios = co_await std::move(tareaUsuarios);
    auto resumen = co_await std::move(tareaResumen);
    if (!self || !guardia().terminar(numero))
        co_return;

    std::exception_ptr falla = cuentas.falla;
    for (const std::exception_ptr &otra : {partes.falla, usuarios.falla, resumen.falla}) {
        if (!falla)
            falla = otra;
    }
    if (falla) {
        reportarSalvoConexion(falla);
        establecerError(mensajeDeError(falla));
    } else {
        _estado->cuentas = std::move(*cuentas.valor);
        _estado->partes = std::move(*partes.valor);
        _estado->resumen = std::move(*resumen.valor);
        aplicarCarga(idActivo, std::move(*usuarios.valor));
    }
    lote().reiniciar();
    repintarCuentas();
    pintarResumen(_estado->resumen
                      ? std::optional<QList<FiguraResumen>>(Rasgos::figuras(*_estado->resumen))
                      : std::nullopt);
    actualizarIndicador();
}

template <class Rasgos> void PaginaCuentas<Rasgos>::repintarCuentas()
{
    using Cuenta = typename Rasgos::Cuenta;
    const Estado &e = *_estado;
    const PaginaVisible<Cuenta> pagina = lote().paginar(e.cuentas);
    QList<TarjetaDesplegable *> tarjetas;
    for (const Cuenta &c : pagina.items) {
        const QString &idParte = Rasgos::idParteDe(c);
        QString titulo = idParte.left(8);
        for (const auto &p : e.partes) {
            if (Rasgos::idParte(p) == idParte) {
                titulo = p.nombre;
                break;
            }
        }
        PiezasTarjeta piezas = armarTarjeta(titulo, c.concepto, c.fechaVencimiento,
                                            c.estaVencida(), c.estado, c.saldo, c.montoOriginal,
                                            c.montoPagado);
        if (const std::optional<QString> linea = Rasgos::lineaExtra(c)) {
            QLabel *extra = crearEtiqueta(*linea);
            extra->setObjectName(QStringLiteral("lineaExtra"));
            piezas.cuerpo->addWidget(extra);
        }
        if (!c.pagos.isEmpty()) {
            QLabel *encabezado = crearEtiqueta(textos().encabezadoPagos);
            encabezado->setObjectName(QStringLiteral("encabezadoPagos"));
            encabezado->setFont(fuente(tema::textoNormal, QFont::Bold));
            piezas.cuerpo->addWidget(encabezado);
            for (const auto &pago : c.pagos)
                agregarPago(piezas.cuerpo, pago.fechaPago, pago.metodoPago, pago.monto);
        }
        if (c.admitePagos()) {
            QPushButton *boton = crearBoton(textos().botonPago, VarianteBoton::tonal);
            boton->setObjectName(QStringLiteral("botonPago"));
            connect(boton, &QPushButton::clicked, this,
                    [this, id = Rasgos::idCuenta(c), titulo = Rasgos::tituloPago(c),
                     saldo = c.saldo] { lanzarSinEsperar(_abrirPago(id, titulo, saldo)); });
            piezas.cuerpo->addWidget(boton);
        }
        tarjetas.append(piezas.tarjeta);
    }
    pintarCuentas(tarjetas, static_cast<int>(e.cuentas.size()), pagina.desde, pagina.hasta,
                  pagina.hayAnterior, pagina.haySiguiente);
}

template <class Rasgos>
QCoro::Task<> PaginaCuentas<Rasgos>::_abrirPago(QString idCuenta, QString titulo, double saldo)
{
    const FormularioPago f = armarDialogoPago(titulo, saldo);
    enviarSolo(f.dialogo, [this, f] {
        if (!validarFormulario(f.dialogo))
            return false;
        if (!usuarioActual()) {
            f.dialogo->avisoError()->mostrar(detalle_cuentas::textoSinUsuario());
            return false;
        }
        return true;
    });
    f.dialogo->establecerGuardar([this, f, idCuenta] {
        return _pagar(idCuenta, usuarioActual()->idUsuario, f.metodo->valor().value_or(QString()),
                      textoOpcional(f.referencia->texto()), *leerMonto(f.monto->texto()));
    });
    // The dialog is opened anew for the next try: a payment to this account in doubt asks first.
    f.dialogo->guardia()->recordarEn(QStringLiteral("pago\n") + textos().tituloNueva + u'\n' + idCuenta);
    // A payment landed when the reloaded balance fell by its amount, once for each send that
    // may have landed; an account paid off may have left the list of pending ones. The balance
    // shown is the reloaded one.
    std::function<GuardiaReenvio::Reconocer()> alEnviar = [this, f, idCuenta, saldo] {
        const double antes = saldo;
        const double monto = leerMonto(f.monto->texto()).value_or(0.0);
        return GuardiaReenvio::Reconocer([this, f, idCuenta, antes, monto](int veces) {
            const auto igual = [](double a, double b) { return std::abs(a - b) < 0.005; };
            const double esperado = antes - monto * veces;
            for (const auto &c : std::as_const(_estado->cuentas)) {
                if (Rasgos::idCuenta(c) != idCuenta)
                    continue;
                f.saldo->setText(textoSaldo(c.saldo));
                return igual(c.saldo, esperado) ? Reconocimiento::guardada
                                                : Reconocimiento::noAparece;
            }
            return soloPendientes() && igual(esperado, 0) ? Reconocimiento::guardada
                                                          : Reconocimiento::noAparece;
        });
    };
    co_await terminarConDialogo(f.dialogo, std::move(alEnviar));
}

template <class Rasgos>
QCoro::Task<> PaginaCuentas<Rasgos>::_pagar(QString idCuenta, QString idUsuario, QString metodo,
                                            std::optional<QString> referencia, double monto)
{
    // A 2xx whose answer does not decode is done, and reported.
    return enAccion(escrituraHecha(
        _estado->servicio.registrarPagoCuenta(std::move(idCuenta), std::move(idUsuario),
                                              std::move(metodo), std::move(referencia), monto)));
}

template <class Rasgos> QCoro::Task<> PaginaCuentas<Rasgos>::abrirNuevaCuenta()
{
    QList<QPair<QString, QString>> partes;
    for (const auto &p : _estado->partes)
        partes.append({Rasgos::idParte(p), p.nombre});
    const FormularioNueva f = armarDialogoNueva(partes);
    enviarSolo(f.dialogo, [f] { return validarFormulario(f.dialogo); });
    f.dialogo->establecerGuardar([this, f] {
        return _crear(*f.parte->valor(), f.concepto->texto().trimmed(),
                      *leerMonto(f.monto->texto()), leerDiasCredito(f.dias->texto()),
                      textoOpcional(f.notas->texto()));
    });
    // The same account typed again in a new dialog asks first while one may have landed.
    f.dialogo->guardia()->recordarEn([f, clase = textos().tituloNueva]() -> QString {
        return QStringList{clase, f.parte->valor().value_or(QString()),
                           f.concepto->texto().trimmed(), f.monto->texto().trimmed()}
            .join(u'\n');
    });
    // A new account landed when the reload holds new ones for the same party, concept and
    // amount, one for each send that may have landed; a new account is pending, so the list
    // always shows it.
    std::function<GuardiaReenvio::Reconocer()> alEnviar = [this, f] {
        QSet<QString> antes;
        for (const auto &c : std::as_const(_estado->cuentas))
            antes.insert(Rasgos::idCuenta(c));
        const QString parte = f.parte->valor().value_or(QString());
        const QString concepto = f.concepto->texto().trimmed();
        const double monto = leerMonto(f.monto->texto()).value_or(0.0);
        return GuardiaReenvio::Reconocer([this, f, antes, parte, concepto, monto](int veces) {
            // The parties it offers are the reloaded ones; the chosen one stays chosen.
            QList<EntradaDropdown<QString>> entradas;
            for (const auto &p : std::as_const(_estado->partes))
                entradas.append({Rasgos::idParte(p), p.nombre});
            f.parte->establecerEntradas(std::move(entradas));
            int nuevas = 0;
            for (const auto &c : std::as_const(_estado->cuentas))
                if (!antes.contains(Rasgos::idCuenta(c)) && Rasgos::idParteDe(c) == parte &&
                    c.concepto == concepto && std::abs(c.montoOriginal - monto) < 0.005)
                    ++nuevas;
            return nuevas >= veces ? Reconocimiento::guardada : Reconocimiento::noAparece;
        });
    };
    co_await terminarConDialogo(f.dialogo, std::move(alEnviar));
}

template <class Rasgos>
QCoro::Task<> PaginaCuentas<Rasgos>::_crear(QString idParte, QString concepto, double monto,
                                            qint64 dias, std::optional<QString> notas)
{
    return enAccion(escrituraHecha(_estado->servicio.crearCuenta(
        companyId(), std::move(idParte), std::move(concepto), monto, dias, std::move(notas))));
}

} // namespace tvx
