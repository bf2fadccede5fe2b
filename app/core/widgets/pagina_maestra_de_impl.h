// The members of PaginaMaestraDe, included only by the sources of the pages built on it, which
// instantiate it for their record.
#pragma once

#include "core/network/network_exception.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pagina_maestra_de.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace tvx {

template <typename T>
PaginaMaestraDe<T>::PaginaMaestraDe(const QString &titulo, const QString &subtitulo,
                                    QString companyId, QString companyName,
                                    const QString &etiquetaBusqueda, RegistrosMaestros<T> registros,
                                    QWidget *padre)
    : PaginaMaestra(titulo, subtitulo, companyName, etiquetaBusqueda, padre),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _obtener(std::move(registros.obtener)),
      _lista(std::move(registros.campos), std::move(registros.id)),
      _tarjetas([this](int lugar) { return crearTarjeta(lugar); },
                [this](QWidget *tarjeta, const T &registro) { enlazarTarjeta(tarjeta, registro); })
{
    // A fresh page builds its whole first page of cards the turn its list arrives, which at
    // 100,000 products also applied the list: the cards come over a few turns instead.
    _tarjetas.establecerPresupuesto(std::chrono::milliseconds(8));
}

template <typename T> PaginaMaestraDe<T>::~PaginaMaestraDe() = default;

template <typename T> QCoro::Task<> PaginaMaestraDe<T>::cargar()
{
    QPointer<PaginaMaestraDe> self(this);
    const int numero = guardia().iniciar();
    mostrarCargando();
    redibujar();
    QString error;
    std::optional<QList<T>> registros;
    // Taken now: the page may be gone when the list arrives.
    const auto campos = _lista.campos();
    QList<QString> textos;
    try {
        auto pedido = _obtener(_companyId);
        registros = co_await std::move(pedido);
        // A page gone, or a newer load, wants no texts of its own.
        if (!self || !guardia().vigente(numero))
            co_return;
        auto lectura = textosBusquedaEnSegundoPlano<T>(*registros, campos);
        textos = co_await std::move(lectura);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self || !guardia().terminar(numero))
        co_return;
    terminarCarga(error);
    if (registros)
        aplicarLista(std::move(*registros), std::move(textos));
    else
        redibujar();
}

template <typename T>
void PaginaMaestraDe<T>::aplicarLista(QList<T> registros, QList<QString> textos)
{
    _lista.establecer(std::move(registros), std::move(textos));
    redibujar();
}

template <typename T> void PaginaMaestraDe<T>::alCambiarConsulta(const QString &consulta)
{
    _lista.establecerConsulta(consulta);
}

template <typename T> void PaginaMaestraDe<T>::alCambiarPagina(bool siguiente)
{
    siguiente ? _lista.avanzar() : _lista.retroceder();
}

template <typename T>
QCoro::Task<> PaginaMaestraDe<T>::eliminarRegistro(const T &registro, QString titulo,
                                                   std::function<QCoro::Task<>(QString id)> borrar,
                                                   QString mensajeExito)
{
    const QString id = _lista.clave()(registro);
    std::function<bool()> sigue = [this, id] {
        return std::any_of(_lista.items().cbegin(), _lista.items().cend(),
                           [this, &id](const T &r) { return _lista.clave()(r) == id; });
    };
    std::function<QCoro::Task<>()> pedido = [borrar = std::move(borrar), id] { return borrar(id); };
    return eliminarConfirmado(std::move(titulo), registro.nombre, std::move(pedido),
                              std::move(mensajeExito), std::move(sigue));
}

template <typename T>
void PaginaMaestraDe<T>::revisarGuardado(GuardiaReenvio *guardia,
                                         std::function<std::function<bool(const T &)>()> firmaAlta)
{
    GuardiaReenvio::AlEnviar alEnviar;
    if (firmaAlta) {
        std::function<const QList<T> &()> registros = [this]() -> const QList<T> & {
            return _lista.items();
        };
        alEnviar = reconocerAlta<T>(registros, _lista.clave(), std::move(firmaAlta));
    }
    revisarEnPagina(
        guardia, this, [this] { return textoError(); }, std::move(alEnviar));
}

template <typename T>
QCoro::Task<> PaginaMaestraDe<T>::importarConAsistente(AsistenteImportacion *dialogo)
{
    QPointer<PaginaMaestraDe> self(this);
    // Named locals: GCC 12 can corrupt a temporary handed to a coroutine inside co_await.
    std::function<QCoro::Task<>()> recargar = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->cargar();
        if (!self)
            co_return;
        self->_lista.lote().reiniciar();
        self->redibujar();
    };
    co_await importarDesdePagina(this, dialogo, true, std::move(recargar));
}

} // namespace tvx
