// Accent-free, word-by-word search that filters every list on the client.
#pragma once

#include <QString>
#include <QStringList>

namespace tvx {

QString normalizarTexto(const QString &texto);
// Null or blank fields are left out; the rest are normalised and joined with " | ".
QString calcularTextoBusqueda(const QStringList &campos);
bool coincideBusquedaPrecalculada(const QString &consulta, const QString &textoBusqueda);
bool coincideBusqueda(const QString &consulta, const QStringList &campos);

// A query normalised once, for filtering long lists on every keystroke.
class ConsultaBusqueda
{
public:
    explicit ConsultaBusqueda(const QString &consulta);
    bool coincide(const QString &textoBusqueda) const;
    bool vacia() const { return _palabras.isEmpty(); }
    // Every text this query matches is matched by `anterior` too (each of its words is inside
    // one of ours): a list can filter only the previous matches.
    bool restringe(const ConsultaBusqueda &anterior) const;

private:
    QStringList _palabras;
};

} // namespace tvx
