// Lets only the newest of overlapping loads apply its answer. Each load takes a number when it
// starts; when its answer arrives it asks whether it is still the newest. A stale answer is
// dropped without touching the screen or the loading flag, which belongs to the newest load.
#pragma once

namespace tvx {

class GuardiaCarga
{
public:
    // A new load starts: its number. The loading flag is on until the newest load ends.
    int iniciar()
    {
        _cargando = true;
        return ++_ultima;
    }

    // Whether load `numero` is still the newest (its answer may be shown).
    bool vigente(int numero) const { return numero == _ultima; }

    // Load `numero` has its answer: true when it is the newest, which also clears the loading
    // flag; false for a stale one, which must then leave everything as it is.
    bool terminar(int numero)
    {
        if (numero != _ultima)
            return false;
        _cargando = false;
        return true;
    }

    // Every running load becomes stale (e.g. the page now shows something else).
    void descartar()
    {
        ++_ultima;
        _cargando = false;
    }

    bool cargando() const { return _cargando; }

private:
    int _ultima = 0;
    bool _cargando = false;
};

} // namespace tvx
