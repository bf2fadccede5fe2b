#include "core/utils/cortador_arreglo_json.h"

#include <cstring>

namespace tvx {

namespace {

bool blancoDeCortador(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first place in [i, n) holding a quote or a backslash, or n. Eight bytes at a time: most of
// a catalog's bytes are inside strings.
qsizetype finDeTramoDeCadena(const char *p, qsizetype i, qsizetype n)
{
    constexpr quint64 kUnos = 0x0101010101010101ull;
    constexpr quint64 kAltos = 0x8080808080808080ull;
    constexpr quint64 kComillas = kUnos * quint64('"');
    constexpr quint64 kBarras = kUnos * quint64('\\');
    for (; i + 8 <= n; i += 8) {
        quint64 palabra;
        std::memcpy(&palabra, p + i, sizeof palabra);
        const quint64 a = palabra ^ kComillas;
        const quint64 b = palabra ^ kBarras;
        if ((((a - kUnos) & ~a) | ((b - kUnos) & ~b)) & kAltos)
            break;
    }
    while (i < n && p[i] != '"' && p[i] != '\\')
        ++i;
    return i;
}

// The UTF-8 byte-order mark, which the JSON library skips at the very start of a text (and only
// there).
constexpr char kMarcaOrden[] = "\xEF\xBB\xBF";
constexpr int kLargoMarca = 3;

} // namespace

CortadorArreglo::CortadorArreglo(qsizetype itemsPorCorrida)
    : _itemsPorCorrida(std::max<qsizetype>(1, itemsPorCorrida))
{}

void CortadorArreglo::_cerrarCorrida(QList<CorridaArreglo> &corridas)
{
    if (_itemsEnCorrida == 0)
        return;
    CorridaArreglo corrida;
    corrida.indice = _corridas++;
    corrida.desde = _items;
    corrida.cantidad = _itemsEnCorrida;
    // The next run starts in memory already paged in, when some was given back.
    corrida.texto = std::exchange(_corrida, std::exchange(_repuesto, QByteArray()));
    _items += _itemsEnCorrida;
    _itemsEnCorrida = 0;
    corridas.append(std::move(corrida));
}

void CortadorArreglo::reponer(QByteArray vacio)
{
    if (!vacio.isDetached())
        return;
    vacio.resize(0); // keeps its memory
    _repuesto = std::move(vacio);
}

void CortadorArreglo::alimentar(QByteArrayView datos, QList<CorridaArreglo> &corridas)
{
    const char *p = datos.data();
    const qsizetype n = datos.size();
    qsizetype i = 0;
    // Before the "[" only the mark, then blanks; they are kept for a reading as a whole.
    while (i < n && _estado == Estado::inicio) {
        if (_marca >= 0 && _marca < kLargoMarca && p[i] == kMarcaOrden[_marca]) {
            ++_marca;
            _todo.append(p[i++]);
            continue;
        }
        const bool marcaEntera = _marca <= 0 || _marca == kLargoMarca;
        _marca = -1;
        if (p[i] == '[' && marcaEntera) {
            _estado = Estado::dentro;
            _todo.clear();
            ++i;
        } else if (blancoDeCortador(p[i]) && marcaEntera) {
            _todo.append(p[i++]);
        } else {
            _estado = Estado::otro;
        }
    }
    if (_estado == Estado::otro) {
        _todo.append(datos.sliced(i));
        return;
    }
    if (_estado == Estado::fin || _estado == Estado::invalido) {
        for (; i < n; ++i)
            if (!blancoDeCortador(p[i]))
                _estado = Estado::invalido;
        return;
    }
    qsizetype copiarDesde = i;
    for (; i < n; ++i) {
        const char c = p[i];
        if (_enCadena) {
            if (_escape) {
                _escape = false;
                continue;
            }
            i = finDeTramoDeCadena(p, i, n);
            if (i == n)
                break;
            if (p[i] == '\\')
                _escape = true;
            else
                _enCadena = false;
            continue;
        }
        switch (c) {
        case '"':
            _enCadena = true;
            _enItem = true;
            break;
        case '{':
        case '[':
            ++_profundidad;
            _enItem = true;
            break;
        case '}':
        case ']':
            if (_profundidad > 0) {
                --_profundidad;
                break;
            }
            // A "}" of no object, or "]" right after a comma ("[1,2,]"), which the JSON library
            // refuses too.
            if (c == '}' || (!_enItem && _items + _itemsEnCorrida > 0)) {
                _estado = Estado::invalido;
                return;
            }
            // The array's end.
            _corrida.append(p + copiarDesde, i - copiarDesde);
            if (_enItem)
                ++_itemsEnCorrida;
            _enItem = false;
            _cerrarCorrida(corridas);
            _estado = Estado::fin;
            for (++i; i < n; ++i)
                if (!blancoDeCortador(p[i]))
                    _estado = Estado::invalido;
            return;
        case ',':
            if (_profundidad > 0)
                break;
            if (!_enItem) {
                _estado = Estado::invalido;
                return;
            }
            _enItem = false;
            if (++_itemsEnCorrida == _itemsPorCorrida) {
                _corrida.append(p + copiarDesde, i - copiarDesde);
                copiarDesde = i + 1;
                _cerrarCorrida(corridas);
            }
            break;
        default:
            if (!blancoDeCortador(c))
                _enItem = true;
            break;
        }
    }
    _corrida.append(p + copiarDesde, n - copiarDesde);
}

bool CortadorArreglo::terminar(QList<CorridaArreglo> &corridas)
{
    if (_estado != Estado::fin)
        return false;
    _cerrarCorrida(corridas);
    return true;
}

} // namespace tvx
