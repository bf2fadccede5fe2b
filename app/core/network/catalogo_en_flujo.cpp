#include "core/network/catalogo_en_flujo.h"

#include "core/models/lectura_directa_productos.h"
#include "core/network/api_service.h"
#include "core/plataforma/memoria_libre.h"
#include "core/plataforma/prioridad_hilo.h"
#include "core/utils/busqueda.h"
#include "core/utils/cortador_arreglo_json.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"
#include "core/utils/liberar_aparte.h"
#include "core/utils/textos_busqueda.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

QHash<QString, std::shared_ptr<const InstantaneaCatalogo>> &catalogosCompartidos()
{
    static auto *porEmpresa = new QHash<QString, std::shared_ptr<const InstantaneaCatalogo>>();
    return *porEmpresa;
}

// The company's kept catalog when `productos` is its very list.
std::shared_ptr<const InstantaneaCatalogo> catalogoDeLista(const QString &idEmpresa,
                                                           const QList<Producto> &productos)
{
    auto catalogo = CatalogoCompartido::de(idEmpresa);
    if (!catalogo || productos.isEmpty() || !catalogo->productos.isSharedWith(productos))
        return nullptr;
    return catalogo;
}

// Fixed, so that a fingerprint means the same bytes in every run of the app.
constexpr size_t kSemillaHuellaCorrida = 0x7f4a7c15u;

quint64 huellaDeCorrida(const QByteArray &texto)
{
    return quint64(qHashBits(texto.constData(), size_t(texto.size()), kSemillaHuellaCorrida));
}

// Bytes handed to the pool at a time: small enough that the first run goes out at once.
constexpr qsizetype kBloqueFlujo = 128 * 1024;
// Run texts kept for the cache go to its thread in writes of about this size.
constexpr qsizetype kEscrituraCajaFlujo = 4 * 1024 * 1024;
// Blocks the cutter is done with wait for the next bytes: fresh memory costs a page fault per
// page on the UI thread.
constexpr qsizetype kBloquesLibres = 8;
// Run texts of a reading are ~170 KB each, so each is mapped apart by the C library and paged in
// afresh, a fault per page on the cutter's thread, then unmapped where it is freed. Those read
// (and those the cache wrote) come back and the cutter fills them again, until it is done.
constexpr qsizetype kCorridasLibres = 32;

// Emptied byte arrays kept with their memory, up to `maximo`, for the next one to fill.
class BytesLibres
{
public:
    explicit BytesLibres(qsizetype maximo) : _maximo(maximo) {}

    void devolver(QByteArray bytes)
    {
        if (!bytes.isDetached() || bytes.capacity() == 0)
            return;
        bytes.resize(0); // keeps its memory
        {
            const QMutexLocker bloqueo(&_mutex);
            if (_abierta && _libres.size() < _maximo) {
                _libres.append(std::move(bytes));
                return;
            }
        }
        // Unmapped outside the lock.
    }

    QByteArray tomar()
    {
        const QMutexLocker bloqueo(&_mutex);
        return _libres.isEmpty() ? QByteArray() : _libres.takeLast();
    }

    void cerrar()
    {
        QList<QByteArray> sueltas;
        const QMutexLocker bloqueo(&_mutex);
        _abierta = false;
        sueltas.swap(_libres);
    } // unmapped once the lock is let go

private:
    const qsizetype _maximo;
    QMutex _mutex;
    QList<QByteArray> _libres;
    bool _abierta = true;
};

// One run once read.
struct CorridaLeidaFlujo
{
    qsizetype indice = 0;
    quint64 huella = 0;
    bool reusada = false;
    // Where its products are in the last load's list; a run taken from there is copied only
    // when needed (see _completar).
    qsizetype desde = 0;
    qsizetype cantidad = 0;
    QList<Producto> productos;
    QList<QString> textos;
    QByteArray texto; // for the cache, when it lacks these bytes
    std::exception_ptr falla;
};

// The reading of one answer: blocks from the UI thread, cut in order by one pool task at a time,
// runs decoded on the pool in any order, then put back in order on the UI thread.
class LecturaCatalogo : public QObject
{
    Q_OBJECT
public:
    LecturaCatalogo(std::shared_ptr<const InstantaneaCatalogo> anterior,
                    OpcionesFlujoCatalogo opciones, DestinoLotes alLote)
        : _guardar(opciones.guardarCorridas), _estado(std::make_shared<Estado>()),
          _alLote(std::move(alLote))
    {
        _estado->anterior = std::move(anterior);
        _estado->enCaja = opciones.yaGuardadas;
        _estado->opciones = opciones;
        _estado->receptor = this;
        _bloque.reserve(kBloqueFlujo);
        _entrega.setSingleShot(true);
        _entrega.setInterval(0);
        connect(&_entrega, &QTimer::timeout, this, &LecturaCatalogo::_entregarTrozo);
    }

    ~LecturaCatalogo() override
    {
        // Before the lock: GCC 12 reads the lock's null check as a path where _estado is null.
        _estado->abandonada = true;
        const QMutexLocker bloqueo(&_estado->mutex);
        _estado->receptor = nullptr;
    }

    // UI thread, from the transport.
    bool alimentar(QByteArrayView datos)
    {
        if (_detenida)
            return false;
        _bloque.append(datos);
        if (_bloque.size() >= kBloqueFlujo)
            _entregarBloque(false);
        return true;
    }

    void terminar() { _entregarBloque(true); }
    void detener()
    {
        _detenida = true;
        _estado->abandonada = true; // atomic, read without the lock too
    }

    bool lista() const
    {
        return _todoLeido() && _porEntregar.isEmpty() && !_juntando &&
               _prefijoEntregado == _prefijoLeido;
    }
    std::exception_ptr falla() const { return _falla; }

    std::shared_ptr<const InstantaneaCatalogo> tomarCatalogo(bool &sinCambios)
    {
        const auto &anterior = _estado->anterior;
        sinCambios = anterior && _todasReusadas && anterior->huellas == _huellas &&
                     anterior->productos.size() == _leidos;
        if (sinCambios)
            return anterior;
        auto catalogo = std::make_shared<InstantaneaCatalogo>();
        catalogo->huellas = _huellas;
        if (_alLote) {
            auto todo = _alLote.todo ? _alLote.todo() : std::nullopt;
            if (!todo || todo->first.size() != _leidos)
                return nullptr;
            catalogo->productos = std::move(todo->first);
            catalogo->textos = std::move(todo->second);
            if (catalogo->textos.size() != catalogo->productos.size())
                catalogo->textos.clear();
            return catalogo;
        }
        _copiarPrefijo();
        catalogo->productos = std::move(_productos);
        catalogo->textos = std::move(_textos);
        return catalogo;
    }

    const QList<quint64> &huellas() const { return _huellas; }

    // The run texts still to be written, all of them.
    QList<QPair<quint64, QByteArray>> tomarParaCaja() { return std::exchange(_paraCaja, {}); }
    // Where the cache hands a run text once written, for the cutter to fill again.
    std::function<void(QByteArray)> devolverTextos() const
    {
        return [libres = _estado->corridasLibres](QByteArray texto) {
            libres->devolver(std::move(texto));
        };
    }

signals:
    // Once, when all is read or the reading failed.
    void terminada();

private:
    struct Estado
    {
        QMutex mutex;
        QList<QByteArray> cola;
        BytesLibres bloquesLibres{kBloquesLibres};
        QList<CorridaArreglo> porLeer;
        int lectores = 0; // reading porLeer
        QMutex mutexTextos;
        CompartidorTextos textosComunes;
        bool colaCerrada = false;
        bool cortando = false;
        std::atomic_bool abandonada = false;
        LecturaCatalogo *receptor = nullptr;
        CortadorArreglo cortador{kProductosPorCorrida};
        std::shared_ptr<BytesLibres> corridasLibres =
            std::make_shared<BytesLibres>(kCorridasLibres);
        std::shared_ptr<const InstantaneaCatalogo> anterior;
        QList<quint64> enCaja;
        OpcionesFlujoCatalogo opciones;
    };

    void _entregarBloque(bool ultimo)
    {
        QByteArray bloque =
            std::exchange(_bloque, ultimo ? QByteArray() : _estado->bloquesLibres.tomar());
        bool empezar = false;
        {
            const QMutexLocker bloqueo(&_estado->mutex);
            if (!bloque.isEmpty())
                _estado->cola.append(std::move(bloque));
            _estado->colaCerrada = _estado->colaCerrada || ultimo;
            empezar = !_estado->cortando;
            _estado->cortando = true;
        }
        if (!ultimo && _bloque.capacity() < kBloqueFlujo)
            _bloque.reserve(kBloqueFlujo);
        if (empezar)
            arrancarEnPool(poolDeTrabajo(), [estado = _estado] { cortar(estado); });
    }

    // One at a time: takes the queued blocks until none is left, and never waits for one.
    static void cortar(const std::shared_ptr<Estado> &estado)
    {
        for (;;) {
            QByteArray bloque;
            bool ultimo = false;
            {
                const QMutexLocker bloqueo(&estado->mutex);
                if (estado->abandonada) {
                    estado->cortando = false;
                    estado->corridasLibres->cerrar();
                    return;
                }
                if (estado->cola.isEmpty()) {
                    ultimo = estado->colaCerrada;
                    if (!ultimo) {
                        estado->cortando = false;
                        return;
                    }
                    estado->colaCerrada = false; // the end is read once
                } else {
                    bloque = estado->cola.takeFirst();
                }
            }
            QList<CorridaArreglo> corridas;
            if (!bloque.isEmpty()) {
                if (estado->cortador.sinRepuesto())
                    estado->cortador.reponer(estado->corridasLibres->tomar());
                estado->cortador.alimentar(bloque, corridas);
            }
            estado->bloquesLibres.devolver(std::exchange(bloque, QByteArray()));
            std::exception_ptr falla;
            if (ultimo && !estado->cortador.terminar(corridas)) {
                corridas.clear();
                falla = fallaDeCuerpo(estado->cortador);
            }
            if (!corridas.isEmpty())
                repartirLectura(estado, std::move(corridas));
            if (ultimo) {
                estado->corridasLibres->cerrar();
                const qsizetype total = estado->cortador.corridas();
                publicar(estado, [total, falla](LecturaCatalogo *lectura) {
                    lectura->_alFin(total, falla);
                });
                const QMutexLocker bloqueo(&estado->mutex);
                estado->cortando = false;
                return;
            }
        }
    }

    // What is wrong with an answer that is not one whole list, told as a reading of it whole
    // would have told it.
    static std::exception_ptr fallaDeCuerpo(CortadorArreglo &cortador)
    {
        try {
            if (!cortador.noEsArreglo())
                throw ErrorDecodificacion(u"respuesta"_s,
                                          u"la lista llegó incompleta o mal formada"_s);
            const Json valor = decodificarCuerpo(cortador.tomarTodo());
            parsearProductos(valor); // throws: only a list is read in runs
            throw ErrorDecodificacion(u"respuesta"_s, u"se esperaba una lista"_s);
        } catch (...) {
            return std::current_exception();
        }
    }

    // The runs go to the readers' pool, one task per thread at most.
    static void repartirLectura(const std::shared_ptr<Estado> &estado,
                                QList<CorridaArreglo> corridas)
    {
        const int lectores = poolDeLectores().maxThreadCount();
        int nuevos = 0;
        {
            const QMutexLocker bloqueo(&estado->mutex);
            estado->porLeer.append(std::move(corridas));
            while (estado->lectores + nuevos < lectores &&
                   estado->lectores + nuevos < estado->porLeer.size())
                ++nuevos;
            estado->lectores += nuevos;
        }
        for (int i = 0; i < nuevos; ++i)
            poolDeLectores().start([estado] {
                bajarPrioridadDelHilo();
                leerPendientes(estado);
            });
    }

    // Reads queued runs until none is left; never waits for one.
    static void leerPendientes(const std::shared_ptr<Estado> &estado)
    {
        for (;;) {
            CorridaArreglo corrida;
            {
                const QMutexLocker bloqueo(&estado->mutex);
                if (estado->porLeer.isEmpty() || estado->abandonada) {
                    estado->porLeer.clear();
                    --estado->lectores;
                    return;
                }
                corrida = estado->porLeer.takeFirst();
            }
            leer(estado, corrida);
        }
    }

    static void leer(const std::shared_ptr<Estado> &estado, CorridaArreglo &corrida)
    {
        CorridaLeidaFlujo leida;
        leida.indice = corrida.indice;
        try {
            if (estado->abandonada)
                return; // read without the mutex: a late reading is only wasted work
            leida.huella = huellaDeCorrida(corrida.texto);
            const auto &anterior = estado->anterior;
            const bool conTextos = estado->opciones.conTextos;
            const bool igual = anterior && corrida.indice < anterior->huellas.size() &&
                               anterior->huellas.at(corrida.indice) == leida.huella &&
                               corrida.desde + corrida.cantidad <= anterior->productos.size();
            if (igual) {
                leida.reusada = true;
                leida.desde = corrida.desde;
                leida.cantidad = corrida.cantidad;
                // Without kept texts they are built here, on the pool, from a copy.
                if (conTextos && anterior->textos.size() != anterior->productos.size())
                    leida.productos = anterior->productos.mid(corrida.desde, corrida.cantidad);
            } else {
                if (auto directos = leerCorridaDirecto(corrida.texto)) {
                    leida.productos = std::move(*directos);
                } else {
                    // Out of the usual shape: the tree reads it, and tells what is wrong.
                    const QByteArray lista = '[' + corrida.texto + ']';
                    Json valor = Json::parse(lista.cbegin(), lista.cend(), nullptr, false);
                    if (valor.is_discarded())
                        throw ErrorDecodificacion(u"respuesta"_s,
                                                  u"un producto no es JSON válido"_s);
                    leida.productos = leerLista<Producto>(valor);
                }
                leida.cantidad = leida.productos.size();
                // Makers, categories and vehicles repeat from run to run: one copy for all.
                const QMutexLocker bloqueo(&estado->mutexTextos);
                estado->textosComunes.compartir(leida.productos);
            }
            if (conTextos && leida.textos.size() != leida.productos.size()) {
                leida.textos.clear();
                leida.textos.reserve(leida.productos.size());
                for (const Producto &p : std::as_const(leida.productos))
                    leida.textos.append(calcularTextoBusqueda(camposBusquedaMostrador(p)));
            }
            if (estado->opciones.guardarCorridas && !estado->enCaja.contains(leida.huella))
                leida.texto = std::move(corrida.texto);
        } catch (...) {
            leida.falla = std::current_exception();
        }
        estado->corridasLibres->devolver(std::exchange(corrida.texto, QByteArray()));
        publicar(estado, [leida = std::move(leida)](LecturaCatalogo *lectura) mutable {
            lectura->_alLeer(std::move(leida));
        });
    }

    template <typename F> static void publicar(const std::shared_ptr<Estado> &estado, F accion)
    {
        const QMutexLocker bloqueo(&estado->mutex);
        if (estado->receptor)
            QMetaObject::invokeMethod(
                estado->receptor,
                [receptor = estado->receptor, accion = std::move(accion)]() mutable {
                    accion(receptor);
                },
                Qt::QueuedConnection);
    }

    void _alLeer(CorridaLeidaFlujo leida)
    {
        if (leida.falla && !_falla)
            _falla = leida.falla;
        _leidas.insert(leida.indice, std::move(leida));
        _avanzar();
    }

    void _alFin(qsizetype corridas, std::exception_ptr falla)
    {
        _fin = true;
        _totalCorridas = corridas;
        if (falla && !_falla)
            _falla = falla;
        _avanzar();
    }

    // Takes the runs that are next in order and hands them over: the first lot at once, then
    // each time the products grew by a quarter or a turn's worth is waiting, and the rest at the
    // end, so a page redraws its list a few dozen times for a whole catalog and little is left
    // once the last byte is in. A lot goes out in slices, one per turn.
    void _avanzar()
    {
        if (_falla) {
            _fallar();
            return;
        }
        while (!_leidas.isEmpty() && _leidas.firstKey() == _siguiente) {
            CorridaLeidaFlujo leida = _leidas.take(_siguiente++);
            _huellas.append(leida.huella);
            _todasReusadas = _todasReusadas && leida.reusada;
            _leidos += leida.cantidad;
            if (!leida.texto.isEmpty()) {
                _bytesParaCaja += leida.texto.size();
                _paraCaja.append({leida.huella, std::move(leida.texto)});
            }
            if (_alLote) {
                // The destination shows the last load's lists while they repeat: no copy.
                if (_alLote.prefijo && _todasReusadas && _prefijoCompartible()) {
                    _prefijoLeido += leida.cantidad;
                    continue;
                }
                if (!_soltarPrefijo())
                    return;
                _completar(leida);
                _porEntregar.append({std::move(leida.productos), std::move(leida.textos)});
                _cantidadPorEntregar += _porEntregar.last().first.size();
                continue;
            }
            // While every run is the last load's, its products are not copied: they are the
            // last load's list itself, unless something differs after all.
            if (_todasReusadas && _prefijoCompartible()) {
                _reusadosSinCopiar += leida.cantidad;
                continue;
            }
            _copiarPrefijo();
            _completar(leida);
            _productos.append(std::move(leida.productos));
            _textos.append(std::move(leida.textos));
        }
        if (_alLote && !_entregarPrefijo())
            return;
        if (_alLote) {
            const bool lote = _loteDebido(_cantidadPorEntregar);
            if (_entregados == 0 && lote)
                _entregarTrozo(); // the first cards do not wait for a turn
            else if (lote || (_entregando && _cantidadPorEntregar > 0))
                _entrega.start();
        }
        // The cache writes wait for the first cards, then go out in large steps.
        if (!_alLote && _entregados == 0 && _siguiente > 0)
            _entregados = 1; // nobody shows anything: the cache may write from the start
        if (_guardarDesdeAhora() && _bytesParaCaja >= kEscrituraCajaFlujo) {
            _bytesParaCaja = 0;
            _guardar(std::exchange(_paraCaja, {}), devolverTextos());
        }
        if (lista())
            _avisarFin();
    }

    // One slice of the lot being handed over. Its runs are put together on the pool: moving
    // products the readers wrote is slow on any other core, and the page moves them once more.
    void _entregarTrozo()
    {
        if (_falla || _porEntregar.isEmpty() || _juntando)
            return;
        QList<QPair<QList<Producto>, QList<QString>>> corridas;
        qsizetype cantidad = 0;
        while (!_porEntregar.isEmpty() && cantidad < kProductosPorTurno) {
            corridas.append(_porEntregar.takeFirst());
            cantidad += corridas.last().first.size();
        }
        _cantidadPorEntregar -= cantidad;
        if (corridas.size() == 1) {
            _entregar(std::move(corridas.first().first), std::move(corridas.first().second));
            return;
        }
        _juntando = true;
        arrancarEnPool(
            poolDeTrabajo(),
            [estado = _estado, corridas = std::move(corridas), cantidad]() mutable {
                QList<Producto> productos;
                QList<QString> textos;
                productos.reserve(cantidad);
                textos.reserve(corridas.first().second.isEmpty() ? 0 : cantidad);
                for (auto &[deCorrida, textosDeCorrida] : corridas) {
                    productos.append(std::move(deCorrida));
                    textos.append(std::move(textosDeCorrida));
                }
                corridas.clear();
                publicar(estado, [productos = std::move(productos),
                                  textos = std::move(textos)](LecturaCatalogo *lectura) mutable {
                    lectura->_juntando = false;
                    lectura->_entregar(std::move(productos), std::move(textos));
                });
            });
    }

    void _entregar(QList<Producto> productos, QList<QString> textos)
    {
        if (_falla)
            return;
        _entregados += productos.size();
        _entregando = _cantidadPorEntregar > 0;
        if (!_alLote.agregar(std::move(productos), std::move(textos))) {
            _reemplazada();
            return;
        }
        if (_entregando)
            _entrega.start();
        else if (lista())
            _avisarFin();
    }

    // Whether `cantidad` products waiting make a lot now: the first, the rest at the end, a
    // quarter's growth or a turn's worth.
    bool _loteDebido(qsizetype cantidad) const
    {
        return cantidad > 0 && (_todoLeido() || _entregados == 0 || cantidad * 4 >= _entregados ||
                                cantidad >= kProductosPorTurno);
    }

    // The part of the last load's list read since it was last told, when it makes a lot. False
    // when the destination refused it.
    bool _entregarPrefijo()
    {
        const qsizetype nuevos = _prefijoLeido - _prefijoEntregado;
        if (!_loteDebido(nuevos))
            return true;
        _prefijoEntregado = _prefijoLeido;
        _entregados += nuevos;
        if (!_alLote.prefijo(_estado->anterior, _prefijoEntregado)) {
            _reemplazada();
            return false;
        }
        return true;
    }

    // The destination refused a lot: a newer load took its place.
    void _reemplazada()
    {
        _falla = std::make_exception_ptr(
            ErrorDecodificacion(u"respuesta"_s, u"la carga fue reemplazada"_s));
        _fallar();
    }

    // The answer stopped repeating the last load: what was read of it and not yet told is told
    // now, ahead of the runs that follow, however the runs came in (a first run read after the
    // others brings the whole repetition in one turn, with the run that ends it). False when the
    // destination refused it.
    bool _soltarPrefijo()
    {
        const qsizetype nuevos = _prefijoLeido - _prefijoEntregado;
        if (nuevos == 0)
            return true;
        _prefijoEntregado = _prefijoLeido;
        _entregados += nuevos;
        if (!_alLote.prefijo(_estado->anterior, _prefijoEntregado)) {
            _reemplazada();
            return false;
        }
        return true;
    }

    // The products of a run taken from the last load, copied now that they are needed.
    void _completar(CorridaLeidaFlujo &leida) const
    {
        if (!leida.reusada || !leida.productos.isEmpty() || leida.cantidad == 0)
            return;
        const auto &anterior = _estado->anterior;
        leida.productos = anterior->productos.mid(leida.desde, leida.cantidad);
        if (_estado->opciones.conTextos)
            leida.textos = anterior->textos.mid(leida.desde, leida.cantidad);
    }

    void _fallar()
    {
        detener();
        _entrega.stop();
        _porEntregar.clear();
        _cantidadPorEntregar = 0;
        _avisarFin();
    }

    bool _todoLeido() const { return _fin && _siguiente == _totalCorridas; }

    // A second emission would reach an awaiter that is gone: the signal is queued.
    void _avisarFin()
    {
        if (std::exchange(_avisada, true))
            return;
        emit terminada();
    }

    bool _prefijoCompartible() const
    {
        const auto &anterior = _estado->anterior;
        return anterior && (!_estado->opciones.conTextos ||
                            anterior->textos.size() == anterior->productos.size());
    }

    void _copiarPrefijo()
    {
        if (_reusadosSinCopiar == 0)
            return;
        const auto &anterior = _estado->anterior;
        _productos = anterior->productos.first(_reusadosSinCopiar);
        if (_estado->opciones.conTextos)
            _textos = anterior->textos.first(_reusadosSinCopiar);
        _reusadosSinCopiar = 0;
    }

    bool _guardarDesdeAhora() const { return _entregados > 0 && _guardar; }

    OpcionesFlujoCatalogo::GuardarCorridas _guardar;
    std::shared_ptr<Estado> _estado;
    DestinoLotes _alLote;
    QByteArray _bloque;
    // Freed memory goes back once the reading is over, never in the middle of it.
    SinRecortesMientras _sinRecortes;
    bool _detenida = false;
    bool _avisada = false;
    bool _fin = false;
    qsizetype _totalCorridas = -1;
    qsizetype _siguiente = 0;
    QMap<qsizetype, CorridaLeidaFlujo> _leidas;
    std::exception_ptr _falla;
    QList<quint64> _huellas;
    QList<Producto> _productos;
    QList<QString> _textos;
    // Runs read in order and not yet handed to the page, with their texts.
    QList<QPair<QList<Producto>, QList<QString>>> _porEntregar;
    qsizetype _cantidadPorEntregar = 0;
    bool _entregando = false; // a lot is going out slice by slice
    bool _juntando = false;   // a slice is being put together on the pool
    QTimer _entrega;
    qsizetype _entregados = 0;
    qsizetype _leidos = 0;
    qsizetype _reusadosSinCopiar = 0;
    // Of the last load's list, repeated from its start: read, and told to the destination.
    qsizetype _prefijoLeido = 0;
    qsizetype _prefijoEntregado = 0;
    bool _todasReusadas = true;
    QList<QPair<quint64, QByteArray>> _paraCaja;
    qsizetype _bytesParaCaja = 0;
};

// The reading is let go of on a later turn: the load resumes from inside its signal.
struct SoltarDespues
{
    void operator()(QObject *objeto) const { objeto->deleteLater(); }
};

} // namespace

std::shared_ptr<const InstantaneaCatalogo> CatalogoCompartido::de(const QString &idEmpresa)
{
    return catalogosCompartidos().value(idEmpresa);
}

void CatalogoCompartido::fijar(const QString &idEmpresa,
                               std::shared_ptr<const InstantaneaCatalogo> catalogo)
{
    // The catalog replaced may be the last holder of its lists: freed on a worker.
    auto &guardado = catalogosCompartidos()[idEmpresa];
    if (auto anterior = std::exchange(guardado, std::move(catalogo)))
        liberarAparte(std::move(anterior));
}

void CatalogoCompartido::olvidar()
{
    liberarAparte(std::exchange(catalogosCompartidos(), {}));
}

void CatalogoCompartido::olvidarSalvo(const QString &idEmpresa)
{
    std::shared_ptr<const InstantaneaCatalogo> propio = catalogosCompartidos().take(idEmpresa);
    olvidar();
    if (propio)
        catalogosCompartidos().insert(idEmpresa, std::move(propio));
}

QCoro::Task<QList<QString>> textosDelCatalogo(QString idEmpresa, QList<Producto> productos,
                                              CamposProducto campos)
{
    const std::shared_ptr<const InstantaneaCatalogo> catalogo =
        catalogoDeLista(idEmpresa, productos);
    if (catalogo && campos == &camposBusquedaMostrador &&
        catalogo->textos.size() == catalogo->productos.size())
        co_return catalogo->textos;
    const std::function<QStringList(const Producto &)> porCampos = campos;
    auto lectura = textosBusquedaEnSegundoPlano<Producto>(std::move(productos), porCampos);
    QList<QString> textos = co_await std::move(lectura);
    co_return textos;
}

QCoro::Task<ResultadoFlujoCatalogo> leerCatalogoEnFlujo(QString ruta, QString idEmpresa,
                                                        OpcionesFlujoCatalogo opciones,
                                                        DestinoLotes alLote)
{
    const std::shared_ptr<const InstantaneaCatalogo> anterior = CatalogoCompartido::de(idEmpresa);
    const std::unique_ptr<LecturaCatalogo, SoltarDespues> lectura(
        new LecturaCatalogo(anterior, opciones, std::move(alLote)));
    LecturaCatalogo *leyendo = lectura.get();
    OpcionesSolicitud solicitud;
    solicitud.sumidero = [leyendo](QByteArrayView datos) { return leyendo->alimentar(datos); };
    solicitud.cancelacion = opciones.cancelacion;
    // The reader stops the answer when a product cannot be read: that is the failure to tell.
    std::exception_ptr fallaPedido;
    try {
        auto pedido = ApiService::client().getCuerpo(ruta, std::move(solicitud));
        co_await std::move(pedido);
    } catch (...) {
        fallaPedido = std::current_exception();
    }
    if (fallaPedido)
        std::rethrow_exception(lectura->falla() ? lectura->falla() : fallaPedido);
    lectura->terminar();
    if (!lectura->lista() && !lectura->falla()) {
        auto senal = qCoro(leyendo, &LecturaCatalogo::terminada);
        co_await std::move(senal);
    }
    if (lectura->falla())
        std::rethrow_exception(lectura->falla());

    if (opciones.guardarCorridas)
        opciones.guardarCorridas(lectura->tomarParaCaja(), lectura->devolverTextos());
    ResultadoFlujoCatalogo resultado;
    resultado.huellas = lectura->huellas();
    resultado.catalogo = lectura->tomarCatalogo(resultado.sinCambios);
    if (resultado.catalogo)
        CatalogoCompartido::fijar(idEmpresa, resultado.catalogo);
    // What the reading freed (answer pieces, parse trees, run texts written to the cache) goes
    // back to the system once things calm down after the page has taken the catalog: the C
    // library would keep it, about as much again as the catalog itself. Not while a reading
    // runs (see _sinRecortes): the trim holds the allocator's locks, which the UI thread needs.
    devolverMemoriaLibreAparte();
    co_return resultado;
}

} // namespace tvx

#include "catalogo_en_flujo.moc"
