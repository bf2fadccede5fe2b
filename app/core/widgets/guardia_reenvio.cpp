#include "core/widgets/guardia_reenvio.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/pagina_seccion.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace tvx {

using namespace Qt::StringLiterals;

GuardiaReenvio::GuardiaReenvio(QPushButton *boton, CajaAviso *aviso, QObject *padre)
    : QObject(padre), _boton(boton), _aviso(aviso), _pausa(new QTimer(this))
{
    _pausa->setSingleShot(true);
}

void GuardiaReenvio::establecerRevision(Recargar recargar, AlEnviar alEnviar)
{
    _recargar = std::move(recargar);
    _alEnviar = std::move(alEnviar);
}

QString GuardiaReenvio::textoGuardada()
{
    return u"Sí se guardó: la información actualizada ya lo incluye."_s;
}

QString GuardiaReenvio::textoNoGuardada()
{
    return u"No se guardó: la información actualizada no lo incluye. Puedes enviarlo de nuevo."_s;
}

QString GuardiaReenvio::textoPregunta()
{
    return u"Puede que ya se haya registrado. Revisa la lista; ¿registrarlo de nuevo?"_s;
}

int GuardiaReenvio::pausaMs() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool GuardiaReenvio::admiteClic() const
{
    return !_pausa->isActive() && !_recargando && !_preguntando;
}

QCoro::Task<bool> GuardiaReenvio::admitirEnvio()
{
    if (!admiteClic())
        co_return false;
    if (_dudosa) {
        QPointer<GuardiaReenvio> self(this);
        _preguntando = true;
        QWidget *contexto = _boton ? _boton->window() : qobject_cast<QWidget *>(parent());
        const QString titulo = u"¿Registrarlo de nuevo?"_s;
        const QString texto = textoPregunta();
        const QString accion = u"Registrar de nuevo"_s;
        const bool si = co_await confirmarAccion(contexto, titulo, texto, accion);
        if (!self)
            co_return false;
        _preguntando = false;
        if (!si)
            co_return false;
    }
    _reconocer = _alEnviar ? _alEnviar() : Reconocer();
    co_return true;
}

void GuardiaReenvio::olvidar()
{
    _dudosa = false;
}

void GuardiaReenvio::terminar(const ResultadoEscritura &resultado)
{
    if (resultado.hecha()) {
        _dudosa = false;
        return;
    }
    _pausa->start(pausaMs());
    if (resultado.desconocida())
        lanzarSinEsperar(_revisar());
}

void GuardiaReenvio::_habilitar(bool habilitado)
{
    if (_boton)
        _boton->setEnabled(habilitado);
}

QCoro::Task<> GuardiaReenvio::_revisar()
{
    QPointer<GuardiaReenvio> self(this);
    _recargando = true;
    _dudosa = true;
    _habilitar(false);
    bool fresca = false;
    if (_recargar) {
        Recargar recargar = _recargar;
        fresca = co_await recargar();
        if (!self)
            co_return;
    }
    const Reconocimiento visto = fresca && _reconocer ? _reconocer() : Reconocimiento::incierta;
    _recargando = false;
    _habilitar(true);
    switch (visto) {
    case Reconocimiento::guardada:
        _dudosa = false;
        if (_aviso) {
            _aviso->establecerTipo(CajaAviso::Tipo::exito);
            _aviso->mostrar(textoGuardada());
        }
        break;
    case Reconocimiento::noGuardada:
        _dudosa = false;
        if (_aviso) {
            _aviso->establecerTipo(CajaAviso::Tipo::error);
            _aviso->mostrar(textoNoGuardada());
        }
        break;
    case Reconocimiento::incierta:
        _dudosa = true; // the amber message stays
        break;
    }
    emit revisada(visto);
    if (self && visto == Reconocimiento::guardada)
        emit guardada();
}

QCoro::Task<bool> recargarYEsperar(PaginaSeccion *pagina)
{
    QPointer<PaginaSeccion> vigilada(pagina);
    if (!vigilada)
        co_return false;
    vigilada->recargar();
    while (vigilada && vigilada->cargando())
        co_await qCoro(vigilada.data(), &PaginaSeccion::cargaTerminada);
    co_return bool(vigilada);
}

void revisarEnPagina(GuardiaReenvio *guardia, PaginaSeccion *pagina,
                     std::function<bool()> cargaFallida, GuardiaReenvio::AlEnviar alEnviar)
{
    QPointer<PaginaSeccion> vigilada(pagina);
    GuardiaReenvio::Recargar recargar = [vigilada, cargaFallida]() -> QCoro::Task<bool> {
        const bool sigue = co_await recargarYEsperar(vigilada.data());
        co_return sigue &&vigilada && !cargaFallida();
    };
    guardia->establecerRevision(std::move(recargar), std::move(alEnviar));
}

} // namespace tvx
