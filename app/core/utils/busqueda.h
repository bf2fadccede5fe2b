// Accent-free, word-by-word search that filters every list on the client.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tvx {

QString normalizarTexto(const QString &texto);
// Null or blank fields are left out; the rest are normalised and joined with " | ".
QString calcularTextoBusqueda(const QStringList &campos);
bool coincideBusquedaPrecalculada(const QString &consulta, const QString &textoBusqueda);
bool coincideBusqueda(const QString &consulta, const QStringList &campos);
// The positions among `candidatas` for which `coincide` holds, in order. A long list is split
// over the worker pool and the calling thread, so `coincide` must be safe to call from several
// threads at once.
QList<qsizetype> filtrarPosiciones(const QList<qsizetype> &candidatas,
                                   const std::function<bool(qsizetype)> &coincide);

// A query normalised once, for filtering long lists on every keystroke.
class ConsultaBusqueda
{
public:
    explicit ConsultaBusqueda(const QString &consulta);
    bool coincide(const QString &textoBusqueda) const;
    // The positions of the texts that match, in order: of all of `textos`, or only of those at
    // `candidatas`. A long list is scanned in runs on the worker pool and the calling thread.
    QList<qsizetype> coincidencias(const QList<QString> &textos) const;
    QList<qsizetype> coincidencias(const QList<QString> &textos,
                                   const QList<qsizetype> &candidatas) const;
    // Of the texts at [desde, hasta) only: a list that grew at its end.
    QList<qsizetype> coincidencias(const QList<QString> &textos, qsizetype desde,
                                   qsizetype hasta) const;
    bool vacia() const { return _palabras.isEmpty(); }
    // Every text this query matches is matched by `anterior` too (each of its words is inside
    // one of ours): a list can filter only the previous matches.
    bool restringe(const ConsultaBusqueda &anterior) const;

private:
    QStringList _palabras;
};

} // namespace tvx
