// The tests of one area are built a few to an executable: each test file registers its class
// under its own file name, and the shared main runs the one named on the command line
// ("<program> tst_name [QtTest options]"), so CTest still runs every test as its own process.
#pragma once

#include <QtTest>

namespace tvx::test {

using EjecutarPrueba = int (*)(int argc, char *argv[]);

// `archivo` is the test's __FILE__; the test is known by its base name.
bool registrarPrueba(const char *archivo, EjecutarPrueba ejecutar);

} // namespace tvx::test

// The body of QtTest's own main, in a function of the test file.
#define TOVARAL_PRUEBA_CON(Clase, ...)                                                        \
    namespace {                                                                                \
    int tvxEjecutar##Clase(int argc, char *argv[])                                             \
    {                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<Clase>();                          \
        __VA_ARGS__                                                                            \
        Clase tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }                                                                                          \
    [[maybe_unused]] const bool tvxRegistrada##Clase =                                         \
        ::tvx::test::registrarPrueba(__FILE__, &tvxEjecutar##Clase);                           \
    }

// In place of QTEST_MAIN and QTEST_GUILESS_MAIN.
#define TOVARAL_PRUEBA(Clase) TOVARAL_PRUEBA_CON(Clase, QTEST_MAIN_SETUP())
#define TOVARAL_PRUEBA_SIN_GUI(Clase) TOVARAL_PRUEBA_CON(Clase, QTEST_QAPP_SETUP(QCoreApplication))
