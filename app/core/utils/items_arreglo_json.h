// Where each item of a JSON array's text starts and ends, so a large list can be parsed item by
// item (and on several threads) instead of as one tree of the whole answer.
#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace tvx {

struct RangoItemJson
{
    qsizetype inicio = 0;
    qsizetype fin = 0; // one past the item's last character
};

// The items of `texto` when it is one array and nothing else (blanks aside) by a quick scan of
// its brackets, strings and commas. Nothing for any other text: the caller then parses it whole,
// which also reports what is wrong with it. The items themselves are not checked here.
std::optional<QList<RangoItemJson>> itemsDeArregloJson(QByteArrayView texto);

} // namespace tvx
