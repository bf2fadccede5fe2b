/*
 * Finds the item boundaries of a JSON array in one pass, without building a tree. Commas split
 * items only at depth zero, and strings are jumped over whole so that brackets and commas inside
 * them do not count. The ranges are offsets into the given text and mean nothing without it.
 */
#include "core/utils/items_arreglo_json.h"

#include <cstring>

namespace tvx {

namespace {

bool esBlanco(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

std::optional<QList<RangoItemJson>> itemsDeArregloJson(QByteArrayView texto)
{
    const char *const datos = texto.data();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && esBlanco(datos[i]))
        ++i;
    if (i == n || datos[i] != '[')
        return std::nullopt;
    ++i;

    QList<RangoItemJson> items;
    qsizetype profundidad = 0;
    // -1 means no item has begun since the opening bracket or the last comma.
    qsizetype inicio = -1;
    qsizetype ultimo = -1; // last character that was not a blank
    bool algunaComa = false;
    for (; i < n; ++i) {
        const char c = datos[i];
        if (c == '"') {
            if (inicio < 0)
                inicio = i;
            // Jump to the closing quote; an escape hides the character after it.
            ++i;
            for (;;) {
                const void *encontrado = std::memchr(datos + i, '"', size_t(n - i));
                if (!encontrado)
                    return std::nullopt;
                qsizetype cierre = static_cast<const char *>(encontrado) - datos;
                // An odd run of backslashes escapes the quote, an even run only escapes itself: \"
                // goes on, \\" closes. The count stops at i so it never reads back past the start
                // of this stretch.
                qsizetype barras = 0;
                while (cierre - 1 - barras >= i && datos[cierre - 1 - barras] == '\\')
                    ++barras;
                i = cierre;
                if (barras % 2 == 0)
                    break;
                ++i;
            }
            ultimo = i;
            continue;
        }
        if (esBlanco(c))
            continue;
        if (c == '{' || c == '[') {
            if (inicio < 0)
                inicio = i;
            // Only depth is tracked, not which bracket closes which, so "[{]]" still yields the
            // item "{]" for the item's own parse to refuse.
            ++profundidad;
        } else if (c == '}' || c == ']') {
            if (profundidad == 0) {
                if (c != ']')
                    return std::nullopt;
                // "[]" gives an empty list, while "[1,]" gives nothing.
                if (inicio >= 0)
                    items.append({inicio, ultimo + 1});
                else if (algunaComa)
                    return std::nullopt; // a comma before the closing bracket
                for (++i; i < n; ++i) {
                    if (!esBlanco(datos[i]))
                        return std::nullopt;
                }
                return items;
            }
            --profundidad;
        } else if (c == ',' && profundidad == 0) {
            if (inicio < 0)
                return std::nullopt; // an empty item
            // Ending at ultimo + 1 leaves out the blanks before the comma: "[ 1 , 2 ]" gives {2,
            // 3} and {6, 7}.
            items.append({inicio, ultimo + 1});
            inicio = -1;
            algunaComa = true;
            continue;
        } else if (inicio < 0) {
            inicio = i;
        }
        ultimo = i;
    }
    return std::nullopt; // never closed
}

} // namespace tvx
