#pragma once

#include <QApplication>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace tvx {

// Catches what escapes event handlers and slots, prints it and reports it to the server,
// once the error hooks are installed; the app keeps running.
class AplicacionTovaral : public QApplication
{
    Q_OBJECT
public:
    AplicacionTovaral(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

void instalarGanchosDeError();
bool ganchosDeErrorInstalados();

// Each step of start-up, in order, for diagnosis and tests.
const QStringList &trazaArranque();

// Opens the two boxes, installs the hooks and builds the root view. Throws when a box cannot be
// opened (the caller tells the person and stops).
std::unique_ptr<QWidget> prepararApp(QApplication &aplicacion);

// One copy of the app per user: two would replay the same offline queue at once and send its
// sales twice. Holds the lock file in `carpeta` for as long as the result lives; null when
// another running copy holds it (a copy that died leaves a lock that is taken over).
std::unique_ptr<QLockFile> bloquearInstancia(const QString &carpeta);
QString textoYaAbierta();

// The whole start-up and the event loop; returns the exit code.
int ejecutarApp(int argc, char **argv, const QString &titulo, QSize tamano);

} // namespace tvx
