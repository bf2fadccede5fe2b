#include "core/plataforma/paginas_sqlite.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <map>

namespace tvx {

namespace {

constexpr QByteArrayView kCabeceraBase("SQLite format 3\0", 16);
// The log's magic number also says the byte order of the words its checksums add.
constexpr quint32 kMagiaDiarioMenorPrimero = 0x377f'0682;
constexpr quint32 kMagiaDiarioMayorPrimero = 0x377f'0683;
constexpr quint32 kVersionDiario = 3007000;
constexpr qsizetype kCabeceraDiario = 32;
constexpr qsizetype kCabeceraMarco = 24;

// Big-endian numbers inside a page; zero past its end.
quint32 entero(QByteArrayView bytes, qsizetype desde, int ancho)
{
    if (desde < 0 || desde > bytes.size() - ancho)
        return 0;
    quint32 valor = 0;
    for (int i = 0; i < ancho; ++i)
        valor = (valor << 8) | quint8(bytes[desde + i]);
    return valor;
}

bool tamanoValido(quint32 tamano)
{
    return tamano >= 512 && tamano <= 65536 && (tamano & (tamano - 1)) == 0;
}

bool leerVarint(QByteArrayView bytes, qsizetype fin, qsizetype &pos, quint64 &valor)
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

// The log's running checksum: two sums over pairs of 32-bit words.
void sumar(QByteArrayView bytes, bool mayorPrimero, quint32 &s1, quint32 &s2)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
        const quint32 a =
            mayorPrimero ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
        const quint32 b = mayorPrimero ? qFromBigEndian<quint32>(p + i + 4)
                                       : qFromLittleEndian<quint32>(p + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

// What a reader of the database sees in its log.
struct Diario
{
    quint32 tamano = 0; // of a page; 0 when the log has no sound header
    QHash<quint32, QByteArrayView> paginas;
    quint32 paginasTrasCommit = 0; // the database's size in pages after the last commit
};

// After a checkpoint SQLite starts the log over from its beginning with new salts and leaves
// the older frames behind them; a crash leaves a transaction's frames without their commit.
// Both end the log here, where its first frame fails.
Diario leerDiario(QByteArrayView diario)
{
    Diario leido;
    if (diario.size() < kCabeceraDiario)
        return leido;
    const quint32 magia = entero(diario, 0, 4);
    const quint32 tamano = entero(diario, 8, 4);
    if ((magia != kMagiaDiarioMenorPrimero && magia != kMagiaDiarioMayorPrimero) ||
        entero(diario, 4, 4) != kVersionDiario || !tamanoValido(tamano))
        return leido;
    const bool mayorPrimero = magia == kMagiaDiarioMayorPrimero;
    quint32 s1 = 0;
    quint32 s2 = 0;
    sumar(diario.first(24), mayorPrimero, s1, s2);
    if (s1 != entero(diario, 24, 4) || s2 != entero(diario, 28, 4))
        return leido;
    leido.tamano = tamano;
    const quint32 sal1 = entero(diario, 16, 4);
    const quint32 sal2 = entero(diario, 20, 4);

    QHash<quint32, QByteArrayView> sinCommit;
    const qsizetype marco = kCabeceraMarco + tamano;
    for (qsizetype desde = kCabeceraDiario; marco <= diario.size() - desde; desde += marco) {
        const quint32 numero = entero(diario, desde, 4);
        if (numero == 0 || entero(diario, desde + 8, 4) != sal1 ||
            entero(diario, desde + 12, 4) != sal2)
            break;
        const QByteArrayView pagina = diario.sliced(desde + kCabeceraMarco, tamano);
        sumar(diario.sliced(desde, 8), mayorPrimero, s1, s2);
        sumar(pagina, mayorPrimero, s1, s2);
        if (s1 != entero(diario, desde + 16, 4) || s2 != entero(diario, desde + 20, 4))
            break;
        sinCommit.insert(numero, pagina);
        if (const quint32 paginas = entero(diario, desde + 4, 4); paginas != 0) {
            for (auto it = sinCommit.cbegin(); it != sinCommit.cend(); ++it)
                leido.paginas.insert(it.key(), it.value());
            sinCommit.clear();
            leido.paginasTrasCommit = paginas;
        }
    }
    return leido;
}

struct Archivo
{
    QHash<quint32, QByteArrayView> paginas;
    quint32 tamano = 0; // of a page
    qint64 util = 0;    // of a page, without its reserved tail
    // Overflow pages already walked in this reading: each belongs to one cell at most, so a
    // forged file whose cells all lead down one chain gives its bytes once, not once a cell.
    QSet<quint32> desbordesLeidos;
};

// The record's header, read from the part of the cell on its page: where the two columns'
// bytes start and how long each is. False unless its lengths add up to the whole record.
bool leerCabeza(QByteArrayView local, quint64 largo, qsizetype &finCabeza, qint64 &largoClave,
                qint64 &largoValor)
{
    qsizetype cabeza = 0;
    quint64 largoCabeza = 0;
    quint64 tipoClave = 0;
    quint64 tipoValor = 0;
    if (!leerVarint(local, local.size(), cabeza, largoCabeza) ||
        largoCabeza > quint64(local.size()))
        return false;
    finCabeza = qsizetype(largoCabeza);
    if (!leerVarint(local, finCabeza, cabeza, tipoClave) ||
        !leerVarint(local, finCabeza, cabeza, tipoValor) || cabeza != finCabeza)
        return false;
    largoClave = tipoClave % 2 == 1 ? largoDeTexto(tipoClave) : -1;
    largoValor = largoDeTexto(tipoValor);
    const qint64 resto = qint64(largo) - finCabeza;
    return largoClave >= 0 && largoValor >= 0 && largoClave <= resto &&
           largoValor == resto - largoClave;
}

void leerHoja(Archivo &archivo, quint32 numero, QByteArrayView pagina,
              QList<QPair<QString, QByteArray>> &filas)
{
    const qsizetype inicio = numero == 1 ? 100 : 0;
    if (pagina.size() < inicio + 8 || quint8(pagina[inicio]) != 0x0d) // a table leaf
        return;
    const qint64 util = archivo.util;
    const quint32 celdas = entero(pagina, inicio + 3, 2);
    // The bytes of the cells already read, by where each starts: cells never share bytes, so
    // two pointers to one cell, or to cells that overlap, give its row once.
    std::map<qsizetype, qsizetype> ocupadas;
    const auto libre = [&ocupadas](qsizetype desde, qsizetype hasta) {
        const auto siguiente = ocupadas.lower_bound(desde);
        if (siguiente != ocupadas.end() && siguiente->first < hasta)
            return false;
        return siguiente == ocupadas.begin() || std::prev(siguiente)->second <= desde;
    };
    for (quint32 i = 0; i < celdas; ++i) {
        const qsizetype puntero = inicio + 8 + 2 * qsizetype(i);
        if (puntero + 2 > util)
            break;
        const qsizetype celda = entero(pagina, puntero, 2);
        qsizetype pos = celda;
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
        const bool desborda = local < qint64(largo);
        const qsizetype fin = pos + local + (desborda ? 4 : 0);
        if (fin > util || !libre(celda, fin))
            continue;

        // The record: its header's size, the two columns' types, then their bytes, exactly.
        // Checked on the page before any overflow page is walked.
        qsizetype finCabeza = 0;
        qint64 largoClave = 0;
        qint64 largoValor = 0;
        if (!leerCabeza(pagina.sliced(pos, local), largo, finCabeza, largoClave, largoValor))
            continue;

        QList<QByteArrayView> partes{pagina.sliced(pos, local)};
        if (desborda) {
            qint64 reunidos = local;
            quint32 siguiente = entero(pagina, pos + local, 4);
            while (reunidos < qint64(largo) && siguiente != 0 &&
                   !archivo.desbordesLeidos.contains(siguiente)) {
                const auto it = archivo.paginas.constFind(siguiente);
                if (it == archivo.paginas.cend())
                    break;
                archivo.desbordesLeidos.insert(siguiente);
                partes << it->sliced(4, std::min<qint64>(qint64(largo) - reunidos, util - 4));
                reunidos += partes.last().size();
                siguiente = entero(*it, 0, 4);
            }
            if (reunidos < qint64(largo))
                continue;
        }
        ocupadas.emplace(celda, fin);
        QByteArray carga;
        carga.reserve(qsizetype(largo));
        for (const QByteArrayView parte : std::as_const(partes))
            carga.append(parte);
        filas.append({QString::fromUtf8(carga.sliced(finCabeza, largoClave)),
                      carga.sliced(finCabeza + largoClave, largoValor)});
    }
}

// The rows of the file read with pages of `tamano` bytes; the log counts when its pages are of
// that size too.
QList<QPair<QString, QByteArray>> filasConTamano(QByteArrayView base, const Diario &diario,
                                                 quint32 tamano)
{
    Archivo archivo;
    archivo.tamano = tamano;
    for (qsizetype desde = 0; tamano <= base.size() - desde; desde += tamano)
        archivo.paginas.insert(quint32(desde / tamano) + 1, base.sliced(desde, tamano));
    if (diario.tamano == tamano) {
        for (auto it = diario.paginas.cbegin(); it != diario.paginas.cend(); ++it)
            archivo.paginas.insert(it.key(), it.value());
        // Past the size its last commit gave, pages are no longer the database's.
        if (diario.paginasTrasCommit != 0)
            archivo.paginas.removeIf(
                [fin = diario.paginasTrasCommit](const auto &par) { return par.key() > fin; });
    }

    // The newest first page says the reserved tail and where the free list starts; a damaged
    // one says neither.
    const QByteArrayView primera = archivo.paginas.value(1);
    const bool conCabecera = primera.startsWith(kCabeceraBase);
    archivo.util = qint64(tamano) - (conCabecera ? quint8(primera[20]) : 0);
    if (archivo.util < 480)
        return {};

    // The free list: trunk pages, each naming the next one and its free leaves.
    QSet<quint32> libres;
    quint32 tronco = conCabecera ? entero(primera, 32, 4) : 0;
    while (tronco != 0 && !libres.contains(tronco) && archivo.paginas.contains(tronco)) {
        libres.insert(tronco);
        const QByteArrayView pagina = archivo.paginas.value(tronco);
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

} // namespace

QList<QPair<QString, QByteArray>> filasEnPaginas(const QByteArray &base, const QByteArray &diario)
{
    const Diario leido = leerDiario(diario);
    quint32 tamano = 0;
    if (base.startsWith(kCabeceraBase)) {
        tamano = entero(base, 16, 2);
        if (tamano == 1)
            tamano = 65536;
        if (!tamanoValido(tamano))
            tamano = 0;
    }
    if (tamano == 0)
        tamano = leido.tamano;
    if (tamano != 0)
        return filasConTamano(base, leido, tamano);

    // Nothing says how large the pages are. A wrong size still lines up with some true pages
    // and reads a few of their rows; the true one reads them all.
    QList<QPair<QString, QByteArray>> mejores;
    for (quint32 prueba = 512; prueba <= 65536; prueba *= 2) {
        QList<QPair<QString, QByteArray>> filas = filasConTamano(base, leido, prueba);
        if (filas.size() > mejores.size())
            mejores = std::move(filas);
    }
    return mejores;
}

} // namespace tvx
