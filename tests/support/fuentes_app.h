// The app's own sources for the tests that read them as text: each .h and .cpp under app/ of the
// tree the tests were built from (TOVARAL_TEST_SOURCE_DIR).
#pragma once

#include <QList>
#include <QString>

namespace tvx::test {

struct FuenteApp
{
    QString ruta; // below app/, "core/widgets/tema.cpp"
    QString texto;
};

// Empty when the tree is not found or any file cannot be read, which the caller's count of
// files reports.
QList<FuenteApp> fuentesDeLaApp();

} // namespace tvx::test
