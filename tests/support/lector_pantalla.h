// A screen reader at work, for tests: Qt's accessibility switched on as the platform does when
// an assistive client connects, and every change Qt reports read (the object's interface, texts,
// state, relations and neighbours), at once and again a turn later, when the windows are also
// walked again; windows turned on or off are read too. Qt looks an object up for every report it
// makes: a report about an object that is gone reads freed memory, which the sanitizer build
// stops on.
//
//     const LectorPantalla lector;
//     QVERIFY(lector.activo());
#pragma once

namespace tvx::test {

class LectorPantalla
{
public:
    LectorPantalla();
    ~LectorPantalla();
    LectorPantalla(const LectorPantalla &) = delete;
    LectorPantalla &operator=(const LectorPantalla &) = delete;

    bool activo() const;
    // Reports read so far.
    static int leidos();
};

} // namespace tvx::test
