#include "core/offline/carga_catalogo.h"

#include "core/network/api_service.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/services/producto_service.h"
#include "core/utils/actividad.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <utility>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

std::chrono::milliseconds &graciaSinInteresados()
{
    static std::chrono::milliseconds gracia{3000};
    return gracia;
}

// One load of a company's catalog and whoever waits for it. It is the reading's destination of
// lots and hands them on to the page that shows them, so that the list is held once: between
// two lots both hold the same shared lists, and a lot is appended by the page alone.
class CargaCompartida : public QObject
{
    Q_OBJECT
public:
    explicit CargaCompartida(QString idEmpresa)
        : _idEmpresa(std::move(idEmpresa)), _base(ApiService::urlBase()),
          _escrituras(ApiService::escriturasEnviadas()),
          _cancelacion(std::make_shared<Cancelacion>())
    {
        _sinInteres.setSingleShot(true);
        connect(&_sinInteres, &QTimer::timeout, this, &CargaCompartida::_cancelarSiNadieEspera);
    }

    const QString &idEmpresa() const { return _idEmpresa; }
    const std::shared_ptr<Cancelacion> &cancelacion() const { return _cancelacion; }
    bool terminada() const { return _terminada; }

    // Whether a caller may take it: what it reads was asked after every write sent so far, of
    // the same server.
    bool admite() const
    {
        return !_terminada && !_cancelada && _escrituras == ApiService::escriturasEnviadas() &&
               _base == ApiService::urlBase();
    }

    void unir(QObject *interesado, DestinoLotes lotes)
    {
        ++_interesados;
        _sinInteres.stop();
        if (interesado)
            connect(interesado, &QObject::destroyed, this, [this] {
                if (--_interesados == 0 && !_terminada)
                    _sinInteres.start(graciaSinInteresados());
            });
        if (lotes)
            _tomarDestino(interesado, std::move(lotes));
    }

    // What the reading hands its lots to.
    DestinoLotes comoDestino()
    {
        DestinoLotes destino;
        destino.agregar = [this](QList<Producto> productos, QList<QString> textos) {
            return _agregar(std::move(productos), std::move(textos));
        };
        destino.prefijo = [this](std::shared_ptr<const InstantaneaCatalogo> catalogo,
                                 qsizetype cantidad) {
            return _prefijo(std::move(catalogo), cantidad);
        };
        destino.todo = [this] { return _todo(); };
        return destino;
    }

    void terminar(std::optional<ResultadoFlujoCatalogo> resultado, std::exception_ptr falla)
    {
        _terminada = true;
        _sinInteres.stop();
        _resultado = std::move(resultado);
        _falla = falla;
        if (!_resultado && !_falla)
            _falla = std::make_exception_ptr(
                ErrorDecodificacion(u"respuesta"_s, u"la carga fue reemplazada"_s));
        _destino = {};
        _productos = {};
        _textos = {};
        _anterior.reset();
        emit terminadaSenal();
    }

    ResultadoFlujoCatalogo resultado() const
    {
        if (_falla)
            std::rethrow_exception(_falla);
        return *_resultado;
    }

signals:
    void terminadaSenal();

private:
    bool _destinoVigente()
    {
        const bool vigente =
            _destino && (!_conPagina || _pagina) && (!_destino.vigente || _destino.vigente());
        if (!vigente)
            _destino = {};
        return vigente;
    }

    // The newest page that shows lots takes them from here on, with what came so far.
    void _tomarDestino(QObject *interesado, DestinoLotes lotes)
    {
        // The list so far, as the page that leaves had it.
        if (_enLista && _destinoVigente())
            _retomar();
        _destino = std::move(lotes);
        _pagina = interesado;
        _conPagina = interesado != nullptr;
        if (!_enLista) {
            if (_anterior && _cantidadPrefijo > 0)
                _destino.prefijo(_anterior, _cantidadPrefijo);
            return;
        }
        if (_productos.isEmpty())
            return;
        _destino.agregar(_productos, _textos);
        _retomar();
    }

    // The page's lists, shared again once it has added to them.
    void _retomar()
    {
        auto todo = _destino.todo ? _destino.todo() : std::nullopt;
        if (!todo) {
            // Never with a page that said it takes lots; the load cannot give a whole list now.
            _perdida = true;
            _destino = {};
            return;
        }
        _productos = std::move(todo->first);
        _textos = std::move(todo->second);
    }

    bool _prefijo(std::shared_ptr<const InstantaneaCatalogo> catalogo, qsizetype cantidad)
    {
        if (_cancelada)
            return false;
        _anterior = std::move(catalogo);
        _cantidadPrefijo = cantidad;
        if (_destinoVigente())
            _destino.prefijo(_anterior, _cantidadPrefijo);
        return true;
    }

    bool _agregar(QList<Producto> productos, QList<QString> textos)
    {
        if (_cancelada || _perdida)
            return false;
        const bool conPagina = _destinoVigente();
        if (!_enLista) {
            _enLista = true;
            // The part of the last catalog told so far becomes a list of its own here; a page
            // that shows it does the same.
            if (!conPagina && _anterior && _cantidadPrefijo > 0) {
                _productos = _anterior->productos.first(_cantidadPrefijo);
                _textos = _anterior->textos.first(_cantidadPrefijo);
            }
        }
        if (conPagina) {
            // Let go while the page appends: a list held twice would be copied whole.
            _productos = {};
            _textos = {};
            _destino.agregar(std::move(productos), std::move(textos));
            _retomar();
            return !_perdida;
        }
        _productos.append(std::move(productos));
        _textos.append(std::move(textos));
        return true;
    }

    std::optional<std::pair<QList<Producto>, QList<QString>>> _todo()
    {
        if (_perdida)
            return std::nullopt;
        if (!_enLista) {
            if (!_anterior)
                return std::pair{QList<Producto>(), QList<QString>()};
            return std::pair{_anterior->productos.first(_cantidadPrefijo),
                             _anterior->textos.first(_cantidadPrefijo)};
        }
        if (_destinoVigente())
            _retomar();
        return std::pair{_productos, _textos};
    }

    void _cancelarSiNadieEspera();

    QString _idEmpresa;
    QUrl _base;
    quint64 _escrituras = 0;
    std::shared_ptr<Cancelacion> _cancelacion;
    QTimer _sinInteres;
    int _interesados = 0;
    bool _terminada = false;
    bool _cancelada = false;
    std::optional<ResultadoFlujoCatalogo> _resultado;
    std::exception_ptr _falla;

    DestinoLotes _destino;
    QPointer<QObject> _pagina;
    bool _conPagina = false;
    // What came so far: the first `_cantidadPrefijo` products of `_anterior` while the answer
    // repeats the last catalog, then lists of their own.
    std::shared_ptr<const InstantaneaCatalogo> _anterior;
    qsizetype _cantidadPrefijo = 0;
    bool _enLista = false;
    QList<Producto> _productos;
    QList<QString> _textos;
    bool _perdida = false;
};

// The loads in flight by company: the newest, which callers may take.
QHash<QString, std::shared_ptr<CargaCompartida>> &cargasPorEmpresa()
{
    static auto *cargas = new QHash<QString, std::shared_ptr<CargaCompartida>>();
    return *cargas;
}

void olvidarCarga(const CargaCompartida *carga)
{
    auto &cargas = cargasPorEmpresa();
    const auto encontrada = cargas.constFind(carga->idEmpresa());
    if (encontrada != cargas.cend() && encontrada->get() == carga)
        cargas.erase(encontrada);
}

void CargaCompartida::_cancelarSiNadieEspera()
{
    if (_interesados > 0 || _terminada || _cancelada)
        return;
    _cancelada = true;
    olvidarCarga(this);
    _cancelacion->cancelar();
}

QCoro::Task<> correrCarga(std::shared_ptr<CargaCompartida> carga)
{
    // Work in flight until the last lot is read, not only while the answer arrives.
    const actividad::EnCurso enCurso;
    const QString espacio = u"productos"_s;
    const QString idEmpresa = carga->idEmpresa();
    std::optional<ResultadoFlujoCatalogo> resultado;
    std::exception_ptr falla;
    try {
        OpcionesFlujoCatalogo opciones;
        opciones.conTextos = true;
        opciones.cancelacion = carga->cancelacion();
        const bool guardar = CatalogoCacheService::abierta();
        if (guardar) {
            auto consulta = CatalogoCacheService::huellasGuardadasEnCola(espacio, idEmpresa);
            opciones.yaGuardadas = co_await std::move(consulta);
            opciones.guardarCorridas = [espacio, idEmpresa](
                                           QList<QPair<quint64, QByteArray>> corridas,
                                           std::function<void(QByteArray)> devolver) {
                CatalogoCacheService::guardarCorridasEnCola(espacio, idEmpresa,
                                                            std::move(corridas),
                                                            std::move(devolver));
            };
        }
        const DestinoLotes destino = carga->comoDestino();
        const QString ruta = ProductoService::rutaProductos(idEmpresa);
        auto lectura = leerCatalogoEnFlujo(ruta, idEmpresa, opciones, destino);
        resultado = co_await std::move(lectura);
        // Only a list read whole replaces the offline copy.
        if (guardar)
            CatalogoCacheService::fijarCorridasEnCola(espacio, idEmpresa, resultado->huellas);
        if (!resultado->catalogo)
            resultado.reset();
    } catch (...) {
        falla = std::current_exception();
    }
    olvidarCarga(carga.get());
    carga->terminar(std::move(resultado), falla);
}

} // namespace

QCoro::Task<ResultadoFlujoCatalogo> cargarCatalogo(QString idEmpresa, QObject *interesado,
                                                   DestinoLotes lotes)
{
    std::shared_ptr<CargaCompartida> carga = cargasPorEmpresa().value(idEmpresa);
    if (!carga || !carga->admite()) {
        carga = std::make_shared<CargaCompartida>(idEmpresa);
        cargasPorEmpresa().insert(idEmpresa, carga);
        carga->unir(interesado, std::move(lotes));
        lanzarSinEsperar(correrCarga(carga));
    } else {
        carga->unir(interesado, std::move(lotes));
    }
    if (!carga->terminada()) {
        auto fin = qCoro(carga.get(), &CargaCompartida::terminadaSenal);
        co_await std::move(fin);
    }
    co_return carga->resultado();
}

QCoro::Task<QList<Producto>> productosDelCatalogo(QString idEmpresa, QObject *interesado)
{
    const DestinoLotes sinLotes;
    auto carga = cargarCatalogo(std::move(idEmpresa), interesado, sinLotes);
    const ResultadoFlujoCatalogo leido = co_await std::move(carga);
    co_return leido.catalogo->productos;
}

bool catalogoEnCurso(const QString &idEmpresa)
{
    const std::shared_ptr<CargaCompartida> carga = cargasPorEmpresa().value(idEmpresa);
    return carga && carga->admite();
}

QCoro::Task<CargaConCache<Producto>> cargarCatalogoConCache(QString idEmpresa, QObject *interesado,
                                                            DestinoLotes lotes)
{
    std::exception_ptr falla;
    try {
        auto lectura = cargarCatalogo(idEmpresa, interesado, std::move(lotes));
        const ResultadoFlujoCatalogo leido = co_await std::move(lectura);
        CargaConCache<Producto> carga;
        carga.datos = leido.catalogo->productos;
        carga.textosBusqueda = leido.catalogo->textos;
        co_return carga;
    } catch (...) {
        falla = std::current_exception();
    }
    const CamposBusqueda<Producto> campos = &camposBusquedaMostrador;
    const DecodificadorLista<Producto> decodificar = &parsearProductos;
    auto respaldo =
        detalle::copiaTrasFalla<Producto>(falla, u"productos"_s, idEmpresa, decodificar, campos);
    CargaConCache<Producto> carga = co_await std::move(respaldo);
    co_return carga;
}

std::chrono::milliseconds graciaCargaSinInteresados()
{
    return graciaSinInteresados();
}

void establecerGraciaCargaParaPruebas(std::chrono::milliseconds gracia)
{
    graciaSinInteresados() = gracia;
}

} // namespace tvx

#include "carga_catalogo.moc"
