#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tvx {

// Hands a file made in memory to the person. On the desktop that means saving a copy where they
// choose; choosing nowhere is not a failure. A failure to write is thrown. The MIME type
// ("text/csv", "application/pdf") picks the file kinds the save dialog offers.
class CompartirArchivo
{
public:
    virtual ~CompartirArchivo() = default;
    virtual QCoro::Task<void> compartir(QByteArray datos, QString nombreArchivo,
                                        QString tipoMime) = 0;

    static std::shared_ptr<CompartirArchivo> actual();
    // Tests put a recorder here; an empty pointer brings back the save dialog.
    static void establecer(std::shared_ptr<CompartirArchivo> compartir);
};

// A file dialog's filter for one kind of file, named in Spanish: "Archivo CSV (*.csv)",
// "Libro de Excel (*.xlsx)", "Documento PDF (*.pdf)"; any other "<EXT> (*.<ext>)".
QString filtroDeArchivo(const QString &extension);
// Where every file dialog of the app starts: the user's documents folder.
QString carpetaInicialArchivos();

// Runs a file dialog set up by the caller and deletes it: the first file chosen, or none when the
// person chose nothing.
QCoro::Task<std::optional<QString>> archivoElegido(QFileDialog *dialogo);

// Asks where to save `datos` (the save dialog over `padre`, at the documents folder, proposing
// `nombreSugerido`, offering the kind `extension` when there is one, titled `titulo` when given)
// and writes it there at once. The path written, or none when the person chose nowhere; a
// failure to write is thrown.
QCoro::Task<std::optional<QString>> guardarCopiaComo(QByteArray datos, QString nombreSugerido,
                                                     QString extension, QString titulo,
                                                     QWidget *padre);

} // namespace tvx
