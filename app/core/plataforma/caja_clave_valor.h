// Named key-value boxes kept on this PC: one SQLite file per box, used from the UI thread only
// (the *Aparte functions excepted).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

class QSqlQuery;

namespace tvx {

// A box that cannot be opened, read or written. Never swallowed: a lost write must be noticed.
class ErrorCaja : public std::runtime_error
{
public:
    ErrorCaja(const QString &caja, const QString &motivo, bool danada = false);
    const QString &caja() const { return _caja; }
    const QString &motivo() const { return _motivo; }
    // SQLite found the file damaged, or not a database at all.
    bool danada() const { return _danada; }

private:
    QString _caja;
    QString _motivo;
    bool _danada = false;
};

// What could still be read from a damaged box.
struct RescateCaja
{
    // The entries found, those SQLite itself still reads first. A key may come more than once,
    // and a value read past a damaged page may be wrong: the caller checks each.
    QList<QPair<QString, QByteArray>> entradas;
    // Every key the box listed, when its list of keys could still be read.
    std::optional<QStringList> claves;
};

// What moving boxes from an older folder into the store's folder did.
struct MudanzaCajas
{
    // Files of boxes left in the older folder because the store's folder already holds that
    // box, which is never replaced.
    QStringList conservadas;
    // The box that could not be moved, left whole where it was, and why; the boxes after it
    // were not tried.
    QString fallida;
    QString motivo;
};

enum class Durabilidad {
    // Survives a crash of the app; a power cut may lose the last writes.
    normal,
    // Every write is on disk before it returns: survives a crash and a power cut.
    completa,
};

class CajaClaveValor
{
public:
    // Opens the box's file in the store's folder, creating both when missing.
    // Throws ErrorCaja when it cannot.
    CajaClaveValor(const QString &nombre, Durabilidad durabilidad);
    ~CajaClaveValor();
    CajaClaveValor(const CajaClaveValor &) = delete;
    CajaClaveValor &operator=(const CajaClaveValor &) = delete;

    // The user's application data folder, unless a test chose another or this run keeps the
    // boxes elsewhere (usarCarpeta).
    static QString carpeta();
    // Where older versions kept the boxes (the user's documents folder); under a test, the one
    // it chose, if any.
    static QString carpetaAnterior();
    static void establecerCarpetaParaPruebas(const QString &carpeta,
                                             const QString &anterior = {}); // empty restores
    // This run keeps the boxes in `carpeta` (the older one, when they could not leave it).
    static void usarCarpeta(const QString &carpeta);
    static QString rutaDe(const QString &nombre);

    // Moves closed boxes, in order, each with its logs, from `anterior` into carpeta(): the
    // files are copied under temporary names and synced to disk, then each takes its own name
    // (the file itself last) and only then the old files are removed, so a crash or a failure
    // at any moment leaves every box whole in one place (the next call clears the temporary
    // copies and finishes a move cut short). A box that fails stays whole where it was and
    // stops the move.
    static MudanzaCajas mudar(const QStringList &nombres, const QString &anterior);

    const QString &nombre() const { return _nombre; }

    // SQLite's own check of a closed box's file, read without writing to it. Empty when the file
    // is sound or missing, else what the check found (also when it is no database at all any
    // more). Throws ErrorCaja when the file cannot be checked.
    static QString revisarIntegridad(const QString &nombre);
    // Moves a closed box's file (with its logs) aside under a new name, for whoever looks into
    // it later, and gives that name. Throws ErrorCaja when it cannot.
    static QString apartar(const QString &nombre);
    // Reads what it can from a closed, damaged box's file, whatever part of it is broken; the
    // file is not written. Throws ErrorCaja when the file cannot be read at all.
    static RescateCaja rescatar(const QString &nombre);
    // Reads a closed box's file kept elsewhere (`ruta`), without writing to it: through SQLite
    // when its check finds the file sound, else as rescatar reads a damaged one. Throws ErrorCaja
    // when the file cannot be read at all.
    static RescateCaja leerArchivo(const QString &nombre, const QString &ruta);
    // Moves that file, with its logs, aside in its own folder as "<caja>.<etiqueta>-<when>.sqlite"
    // and gives that name. Throws ErrorCaja when it cannot.
    static QString apartarArchivo(const QString &nombre, const QString &ruta,
                                  const QString &etiqueta);
    // Puts a fresh file with these entries in place of a closed box's file, whose own copy
    // (with its logs) is kept aside; gives where. A crash at any moment leaves either the old
    // file or the new one in place; the next opening of the box finishes the change.
    static QString reemplazar(const QString &nombre, const QHash<QString, QByteArray> &entradas,
                              Durabilidad durabilidad);

    // Reads and writes throw ErrorCaja when the file cannot be read or written.
    std::optional<QByteArray> leer(const QString &clave) const;
    bool contiene(const QString &clave) const;
    // Every entry in ascending key order.
    QList<QPair<QString, QByteArray>> entradas() const;
    qint64 cantidad() const;
    // Replaces the entry with the same key. Committed when it returns.
    void escribir(const QString &clave, const QByteArray &valor);
    void borrar(const QString &clave);
    // Writes, all in one commit, the entries whose keys the box does not hold yet (the first of a
    // repeated key); those it holds stay as they are. Gives the keys written.
    QStringList agregarFaltantes(const QList<QPair<QString, QByteArray>> &entradas);

    // The same read and write on a short-lived connection of their own, so that a worker thread
    // can move a large value while the box stays open on the UI thread. The box must exist.
    static std::optional<QByteArray> leerAparte(const QString &nombre, const QString &clave);
    static void escribirAparte(const QString &nombre, const QString &clave,
                               const QByteArray &valor);
    // Several keys read through one connection, in order; nothing for an absent one.
    static QList<std::optional<QByteArray>> leerVariasAparte(const QString &nombre,
                                                             const QStringList &claves);
    // Several keys in one transaction; then every key that starts with `prefijo` and is not in
    // `conservar` is deleted (nothing is deleted when `prefijo` is empty).
    static void escribirVariasAparte(const QString &nombre,
                                     const QList<QPair<QString, QByteArray>> &entradas,
                                     const QString &prefijo = {},
                                     const QSet<QString> &conservar = {});

private:
    QSqlQuery preparar(const QString &sql) const;
    void ejecutar(QSqlQuery &consulta, const QString &que) const;
    void cerrar();

    QString _nombre;
    QString _conexion;
    QSqlDatabase _bd;
    std::unique_ptr<QSqlQuery> _escritura;
};

} // namespace tvx
