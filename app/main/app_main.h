#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <exception>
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
// sales twice. Holds the lock file in `carpeta` for as long as `candado` lives (a copy that died
// leaves a lock that is taken over). Without it, `falla` tells the person why: another running
// copy (textoYaAbierta), or what kept the lock from being made.
struct CandadoInstancia
{
    std::unique_ptr<QLockFile> candado;
    // The older versions' lock, held while this run keeps using their folder.
    std::unique_ptr<QLockFile> candadoAnterior;
    QString falla;
};
CandadoInstancia bloquearInstancia(const QString &carpeta);
// With the lock held: the working files older versions kept in `anterior` (the queue with its
// log first, then the catalog copy) move to the boxes' folder, under the older lock so that no
// older copy runs meanwhile. A box already there is never replaced: an older queue's sales join
// the queue there (which opens) and its file is set aside. When the queue cannot move,
// everything stays where it was and this run keeps using that folder; either way the person is
// told (tomarAvisosDeArranque). An older copy still running ends the lock, as
// another running copy does.
void traerDatosAnteriores(CandadoInstancia &instancia, const QString &anterior);
QString textoYaAbierta();
// The free space that counts as a full disk, and the measure of it a test may replace
// (negative restores the real one).
void establecerEspacioLibreParaPruebas(qint64 bytes);

// What moving and opening the boxes found that the person must know (a damaged file set aside),
// once.
QStringList tomarAvisosDeArranque();
// Shows them over the root view once the event loop runs; nothing when there are none.
void mostrarAvisosDeArranque(QWidget &raiz, const QStringList &avisos);

// Tells the person that prepararApp could not open the boxes.
void avisarCajasSinAbrir(const QString &titulo, const std::exception &e);

} // namespace tvx
