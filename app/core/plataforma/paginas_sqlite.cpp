#include "core/plataforma/paginas_sqlite.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tvx {

namespace {

// Big-endian numbers inside a page; zero past its end.
quint32 entero(const QByteArray &bytes, qsizetype desde, int ancho)
{
    if (desde < 0 || desde + ancho > bytes.size())
        return 0;
    quint32 valor = 0;
    for (int i = 0; i < ancho; ++i)
        valor = (valor << 8) | quint8(bytes[desde + i]);
    return valor;
}

bool leerVarint(const QByteArray &bytes, qsizetype fin, qsizetype &pos, quint64 &valor)
{
    valor = 0;
    for (int i = 0; i < 9; ++i) {
        if (pos >= fin)
            return false;
        const quint8 byte = quint8(bytes[pos++]);
        if (i == 8) {
            valor = (valor << 8) | byte;
            return true;
        }
        valor = (valor << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

// Length of a text or bytes column of this serial type; -1 for any other type.
qint64 largoDeTexto(quint64 tipo)
{
    return tipo >= 12 ? qint64((tipo - 12) / 2) : -1;
}

struct Archivo
{
    QHash<quint32, QByteArray> paginas;
    quint32 tamano = 0; // of a page
    quint32 util = 0;   // of a page, without its reserved tail
};

void leerHoja(const Archivo &archivo, quint32 numero, const QByteArray &pagina,
              QList<QPair<QString, QByteArray>> &filas)
{
    const qsizetype inicio = numero == 1 ? 100 : 0;
    if (pagina.size() < inicio + 8 || quint8(pagina[inicio]) != 0x0d) // a table leaf
        return;
    const qint64 util = archivo.util;
    const quint32 celdas = entero(pagina, inicio + 3, 2);
    for (quint32 i = 0; i < celdas; ++i) {
        const qsizetype puntero = inicio + 8 + 2 * qsizetype(i);
        if (puntero + 2 > util)
            break;
        qsizetype pos = entero(pagina, puntero, 2);
        if (pos < inicio + 8 || pos >= util)
            continue;
        quint64 largo = 0;
        quint64 fila = 0;
        if (!leerVarint(pagina, util, pos, largo) || !leerVarint(pagina, util, pos, fila))
            continue;
        // A cell cannot be larger than every page there is.
        if (largo > quint64(archivo.paginas.size()) * archivo.tamano)
            continue;
        // How much of the cell stays on its page; the rest goes down a chain of overflow pages.
        const qint64 maximo = util - 35;
        qint64 local = qint64(largo);
        if (local > maximo) {
            const qint64 minimo = ((util - 12) * 32 / 255) - 23;
            const qint64 k = minimo + ((qint64(largo) - minimo) % (util - 4));
            local = k <= maximo ? k : minimo;
        }
        if (pos + local > util)
            continue;
        QByteArray carga = pagina.mid(pos, local);
        if (local < qint64(largo)) {
            quint32 siguiente = entero(pagina, pos + local, 4);
            QSet<quint32> vistas;
            while (carga.size() < qint64(largo) && siguiente != 0 && !vistas.contains(siguiente)) {
                const auto it = archivo.paginas.constFind(siguiente);
                if (it == archivo.paginas.cend())
                    break;
                vistas.insert(siguiente);
                carga += it->mid(4, std::min<qint64>(qint64(largo) - carga.size(), util - 4));
                siguiente = entero(*it, 0, 4);
            }
            if (carga.size() < qint64(largo))
                continue;
        }

        // The record: its header's size, the two columns' types, then their bytes, exactly.
        qsizetype cabeza = 0;
        quint64 largoCabeza = 0;
        quint64 tipoClave = 0;
        quint64 tipoValor = 0;
        if (!leerVarint(carga, carga.size(), cabeza, largoCabeza) ||
            largoCabeza > quint64(carga.size()))
            continue;
        const qsizetype finCabeza = qsizetype(largoCabeza);
        if (!leerVarint(carga, finCabeza, cabeza, tipoClave) ||
            !leerVarint(carga, finCabeza, cabeza, tipoValor) || cabeza != finCabeza)
            continue;
        const qint64 largoClave = tipoClave % 2 == 1 ? largoDeTexto(tipoClave) : -1;
        const qint64 largoValor = largoDeTexto(tipoValor);
        if (largoClave < 0 || largoValor < 0 || finCabeza + largoClave + largoValor != carga.size())
            continue;
        filas.append({QString::fromUtf8(carga.mid(finCabeza, largoClave)),
                      carga.mid(finCabeza + largoClave, largoValor)});
    }
}

} // namespace

QList<QPair<QString, QByteArray>> filasEnPaginas(const QByteArray &base, const QByteArray &diario)
{
    Archivo archivo;
    quint32 tamano = 0;
    if (base.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        tamano = entero(base, 16, 2);
        if (tamano == 1)
            tamano = 65536;
    } else if (diario.size() >= 32) {
        tamano = entero(diario, 8, 4);
    }
    if (tamano < 512 || tamano > 65536 || (tamano & (tamano - 1)) != 0)
        return {};
    archivo.tamano = tamano;
    const quint32 reservado = base.size() > 20 ? quint8(base[20]) : 0;
    archivo.util = tamano - reservado;
    if (archivo.util < 480)
        return {};

    for (qsizetype desde = 0; desde + tamano <= base.size(); desde += tamano)
        archivo.paginas.insert(quint32(desde / tamano) + 1, base.mid(desde, tamano));
    // The log's frames, oldest first: the newest copy of a page wins.
    if (diario.size() >= 32 && entero(diario, 8, 4) == tamano) {
        for (qsizetype desde = 32; desde + 24 + tamano <= diario.size(); desde += 24 + tamano) {
            const quint32 numero = entero(diario, desde, 4);
            if (numero != 0)
                archivo.paginas.insert(numero, diario.mid(desde + 24, tamano));
        }
    }

    // The free list: trunk pages, each naming the next one and its free leaves.
    QSet<quint32> libres;
    quint32 tronco = entero(archivo.paginas.value(1), 32, 4);
    while (tronco != 0 && !libres.contains(tronco) && archivo.paginas.contains(tronco)) {
        libres.insert(tronco);
        const QByteArray &pagina = archivo.paginas[tronco];
        const quint32 hojas = entero(pagina, 4, 4);
        for (quint32 i = 0; i < hojas && 8 + 4 * qsizetype(i) + 4 <= tamano; ++i)
            libres.insert(entero(pagina, 8 + 4 * qsizetype(i), 4));
        tronco = entero(pagina, 0, 4);
    }

    QList<quint32> numeros = archivo.paginas.keys();
    std::sort(numeros.begin(), numeros.end());
    QList<QPair<QString, QByteArray>> filas;
    for (const quint32 numero : std::as_const(numeros))
        if (!libres.contains(numero))
            leerHoja(archivo, numero, archivo.paginas.value(numero), filas);
    return filas;
}

} // namespace tvx
