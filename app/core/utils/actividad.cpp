#include "core/utils/actividad.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace tvx::actividad {

namespace {
std::atomic_int enCurso{0};
std::atomic_uint64_t total{0};
} // namespace

EnCurso::EnCurso()
{
    ++enCurso;
    ++total;
}

EnCurso::~EnCurso()
{
    // Queued: the awaiting code resumes right after this and must run before the end counts.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !QMetaObject::invokeMethod(
                    app, [] { --enCurso; }, Qt::QueuedConnection))
        --enCurso;
}

int pendientes()
{
    return enCurso.load();
}

std::uint64_t iniciadas()
{
    return total.load();
}

} // namespace tvx::actividad
