// A JSON array that arrives in pieces, cut into runs of whole items as the bytes come, so each
// run can be parsed (on another thread) before the last byte is in. Only strings, escapes,
// brackets and the commas between items are followed here; the items themselves are parsed by
// the JSON library, and what the cutter lets through joins back into a text it reads whole.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tvx {

struct CorridaArreglo
{
    qsizetype indice = 0; // its place among the runs
    qsizetype desde = 0;  // the place of its first item in the array
    qsizetype cantidad = 0;
    QByteArray texto; // its items as sent, with the commas between them, without brackets
};

class CortadorArreglo
{
public:
    explicit CortadorArreglo(qsizetype itemsPorCorrida);

    // Appends to `corridas` every run the new bytes complete. A text that does not start as an
    // array is kept whole instead (see noEsArreglo).
    void alimentar(QByteArrayView datos, QList<CorridaArreglo> &corridas);
    // The last run. False when the text was not one whole array (nothing but blanks after it):
    // the caller then reads what it got as a whole, which says what is wrong with it.
    bool terminar(QList<CorridaArreglo> &corridas);

    // The text did not start with "[" (after blanks, or a UTF-8 byte-order mark before them):
    // everything fed so far, for a reading as a whole.
    bool noEsArreglo() const { return _estado == Estado::otro; }
    // Runs given out so far.
    qsizetype corridas() const { return _corridas; }
    QByteArray tomarTodo() { return std::move(_todo); }
    // An emptied run text whose memory the next run fills (see _cerrarCorrida); a shared one is
    // let go of. False when one is still waiting for a run.
    bool sinRepuesto() const { return _repuesto.capacity() == 0; }
    void reponer(QByteArray vacio);

private:
    enum class Estado { inicio, dentro, fin, otro, invalido };
    void _cerrarCorrida(QList<CorridaArreglo> &corridas);

    qsizetype _itemsPorCorrida;
    Estado _estado = Estado::inicio;
    int _marca = 0;       // bytes of the byte-order mark read; -1 once past where it may be
    int _profundidad = 0; // inside the top array; 0 between its items
    bool _enCadena = false;
    bool _escape = false;
    bool _enItem = false;
    qsizetype _itemsEnCorrida = 0;
    qsizetype _corridas = 0;
    qsizetype _items = 0;
    QByteArray _corrida;
    QByteArray _repuesto;
    QByteArray _todo;
};

} // namespace tvx
