// The product catalog read while it arrives: the answer is cut into runs of whole products as its
// bytes come (see CortadorArreglo), each run decoded on the pool, and the products handed over in
// order, so the first cards can show long before the last byte. The answer is never held whole.
// A run whose bytes are the ones the last load of the company decoded is not decoded again: its
// products are taken from that load (InstantaneaCatalogo), which every page then shares.
#pragma once

#include "core/models/producto.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tvx {

class Cancelacion;

// How many products one run holds: the first cards wait for the first run.
inline constexpr qsizetype kProductosPorCorrida = 256;
// How many products a page takes at most in one turn of the event loop: moving them into its
// list is the UI thread's largest step while a catalog arrives.
inline constexpr qsizetype kProductosPorTurno = 4096;

// The last catalog a load of a company decoded, as it came; immutable, shared by whoever holds it.
struct InstantaneaCatalogo
{
    QList<quint64> huellas; // the fingerprint of each run's bytes, in order
    QList<Producto> productos;
    // The counter's search texts lined up with productos; empty when not built.
    QList<QString> textos;
};

class CatalogoCompartido
{
public:
    CatalogoCompartido() = delete;
    // UI thread only. Nothing when no load of the company has finished.
    static std::shared_ptr<const InstantaneaCatalogo> de(const QString &idEmpresa);
    static void fijar(const QString &idEmpresa,
                      std::shared_ptr<const InstantaneaCatalogo> catalogo);
    // Drops every kept catalog (sign-out, tests).
    static void olvidar();
    // Drops every other company's (a shell opened for the company).
    static void olvidarSalvo(const QString &idEmpresa);
};

// How a page searches products (camposBusquedaMostrador, camposBusquedaCatalogo).
using CamposProducto = QStringList (*)(const Producto &);

// The search texts of `productos` by `campos`, built on the pool; the counter's are taken from
// the company's kept catalog when `productos` is that catalog's very list.
QCoro::Task<QList<QString>> textosDelCatalogo(QString idEmpresa, QList<Producto> productos,
                                              CamposProducto campos);

struct OpcionesFlujoCatalogo
{
    // Build the counter's search texts beside the products.
    bool conTextos = false;
    // Runs to keep (fingerprint, the products' text), on the UI thread: in large steps once the
    // first lot is out, the rest before the load ends. Runs of `yaGuardadas` are not given. Each
    // text, once written, may be handed to the function given with them, for its memory.
    using GuardarCorridas = std::function<void(QList<QPair<quint64, QByteArray>>,
                                               std::function<void(QByteArray)>)>;
    GuardarCorridas guardarCorridas;
    QList<quint64> yaGuardadas;
    // Stops the request; the load then throws as a cancelled one.
    std::shared_ptr<Cancelacion> cancelacion;
};

struct ResultadoFlujoCatalogo
{
    // The whole catalog, shared with the company's InstantaneaCatalogo; none when the lots'
    // destination no longer had them.
    std::shared_ptr<const InstantaneaCatalogo> catalogo;
    // Every run was the same as in the previous catalog: what was handed over in lots equals
    // catalogo's lists, which the caller may take instead of its own copy.
    bool sinCambios = false;
    QList<quint64> huellas; // of each run, in order
};

// Who shows the products while they arrive and keeps them, so that the catalog is never held
// twice: each lot, in order, is moved to `agregar` (UI thread; false stops the load, which then
// throws as a refused answer), and at the end `todo` gives back the list built from exactly those
// lots (and the part told by `prefijo`) and their texts, shared, or nothing when it no longer has
// them.
struct DestinoLotes
{
    std::function<bool(QList<Producto> productos, QList<QString> textos)> agregar;
    // Optional: while the answer repeats the last load's catalog from its start, its first
    // `cantidad` products are told this way instead of copied into lots (the destination shows
    // them from the kept lists); a later lot of `agregar` follows on after them.
    std::function<bool(std::shared_ptr<const InstantaneaCatalogo> catalogo, qsizetype cantidad)>
        prefijo;
    std::function<std::optional<std::pair<QList<Producto>, QList<QString>>>()> todo;
    // Optional, for a shared load (cargarCatalogo): false once the destination takes no more
    // lots (its page began another load, or replaced its list); the lots then stay with the load.
    std::function<bool()> vigente;
    explicit operator bool() const { return bool(agregar); }
};

// GET `ruta`, read as described above. `alLote` (UI thread) gets the products as they are
// decoded, a first lot as soon as there is one and then fewer, larger ones. Throws as the
// request does, or ErrorDecodificacion when the answer is not a list of products.
QCoro::Task<ResultadoFlujoCatalogo> leerCatalogoEnFlujo(QString ruta, QString idEmpresa,
                                                        OpcionesFlujoCatalogo opciones,
                                                        DestinoLotes alLote);

} // namespace tvx
