// The last lists the counter loaded for each company, kept so that it can go on selling offline.
#pragma once

#include "core/utils/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tvx {

class CatalogoCacheService
{
public:
    CatalogoCacheService() = delete;
    static QString nombreCaja() { return QStringLiteral("tvx_catalogo_cache"); }

    // Opens the box once at start-up; throws ErrorCaja when it cannot be opened. A damaged file
    // is set aside and the cache starts empty, with a notice for the person (tomarAviso).
    static void inicializar();
    // What the person must be told about the last opening, once; empty when nothing happened.
    static QString tomarAviso();
    // Lets go of the box (at exit; tests reopen it).
    static void cerrar();
    static bool abierta();

    // "productos_12"
    static QString clave(const QString &espacio, const QString &idEmpresa);

    // Replaces what was stored under the key. Does nothing while the box is not open; throws
    // ErrorCaja when the write fails.
    static void guardar(const QString &espacio, const QString &idEmpresa, const Json &valor);
    // Nothing when the key is absent or the box is not open; throws ErrorDecodificacion when
    // the stored text is not JSON.
    static std::optional<Json> leer(const QString &espacio, const QString &idEmpresa);
    static bool tieneDatos(const QString &espacio, const QString &idEmpresa);

    // A list's answer as its bytes, stored and read while the box is open (check abierta()
    // first, on the UI thread); throw ErrorCaja when the file fails. Both see the queued writes
    // first: on the UI thread they wait for them, on the writer's own thread (enColaGuardados)
    // they have landed already. Never on another pool's thread (see esperarGuardados).
    static void guardarAparte(const QString &espacio, const QString &idEmpresa,
                              const QByteArray &cuerpo);
    static std::optional<QByteArray> leerAparte(const QString &espacio, const QString &idEmpresa);
    // leerAparte on the writer's thread, after the writes queued before it: nobody blocks.
    static QCoro::Task<std::optional<QByteArray>> leerAparteEnCola(QString espacio,
                                                                   QString idEmpresa);
    // guardarAparte later, on the writer's thread, the writes one after another in the order
    // given: a load that has read the answer does not wait for the file. The bytes are given back
    // once written; a failed write is reported, and the copy stays as it was.
    static void guardarAparteEnCola(const QString &espacio, const QString &idEmpresa,
                                    QByteArray cuerpo);
    // A long list kept as runs of its items, each run stored once under its fingerprint beside
    // the list of fingerprints in order: a load writes only the runs the file lacks, and a
    // reload that changed little rewrites little. leerAparte puts the bytes back together (a
    // copy stored whole by an older version is read as it is).
    // The fingerprints stored now (or queued); empty when none. Where leerAparte may run.
    static QList<quint64> huellasGuardadas(const QString &espacio, const QString &idEmpresa);
    // The same at once when they are known, else read on the writer's thread.
    static QCoro::Task<QList<quint64>> huellasGuardadasEnCola(QString espacio, QString idEmpresa);
    // Queues runs (fingerprint, the items' text without brackets) the file lacks; they count
    // for nothing until fijarCorridasEnCola names them. Once written, each text goes to
    // `devolver` when given (its memory is used again), on the writer's thread.
    static void guardarCorridasEnCola(const QString &espacio, const QString &idEmpresa,
                                      QList<QPair<quint64, QByteArray>> corridas,
                                      std::function<void(QByteArray)> devolver = {});
    // Queues the new list of runs, after its runs: the copy becomes the new one at once and the
    // runs no longer named are dropped.
    static void fijarCorridasEnCola(const QString &espacio, const QString &idEmpresa,
                                    QList<quint64> huellas);

    // Until every queued write is done. Blocks: the UI thread only (at exit, in tests), never a
    // pool's thread.
    static void esperarGuardados();
};

} // namespace tvx
