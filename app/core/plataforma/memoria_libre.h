// Giving memory the app no longer uses back to the system.
#pragma once

#include <QByteArray>

namespace tvx {

// After a large load has freed its temporary data: the C library keeps freed memory for reuse,
// which shows as a large resident size for the rest of the day. Does nothing where the library
// returns it by itself.
void devolverMemoriaLibre();
// The same on poolRecortes(): a trim of a large heap takes a while, never on the calling
// thread.
// It runs once requests stop for a moment: a burst of them makes one trim, after it.
void devolverMemoriaLibreAparte();
// How many trims devolverMemoriaLibreAparte has started so far.
int recortesAparteIniciados();

// While one lives, trims asked for apart wait: a large load and every request in flight hold one,
// so that a slow stretch of an answer is not taken for a calm moment.
class SinRecortesMientras
{
public:
    // A trim came due and waits for the last of them to go.
    static bool recorteRetenido();

    SinRecortesMientras();
    ~SinRecortesMientras();
    SinRecortesMientras(const SinRecortesMientras &) = delete;
    SinRecortesMientras &operator=(const SinRecortesMientras &) = delete;
};

// Empties `datos` when it goes and, when it was large, gives the freed memory back.
class LiberarAlSalir
{
public:
    explicit LiberarAlSalir(QByteArray &datos) : _datos(datos) {}
    ~LiberarAlSalir();
    LiberarAlSalir(const LiberarAlSalir &) = delete;
    LiberarAlSalir &operator=(const LiberarAlSalir &) = delete;

private:
    QByteArray &_datos;
};

} // namespace tvx
