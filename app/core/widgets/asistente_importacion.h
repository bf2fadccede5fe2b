// The spreadsheet import wizard: pick a file (or save a sample template), let the server read
// its columns, confirm the mapping, upload, read the summary. It knows no kind of record: each
// feature hands it a `TipoImportacion` (texts, template, service calls) through its own dialog
// class, declared with TVX_DIALOGO_IMPORTACION.
#pragma once

#include "core/models/importacion.h"
#include "core/services/importacion_multipart.h"
#include "core/widgets/lote_visible.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class Cancelacion;
class GuardiaReenvio;

// `tamano` is the size on disk; `bytes` is read only when the file is within the wizard's limit.
struct ArchivoSeleccionado
{
    QString nombre;
    QByteArray bytes;
    qint64 tamano = 0;

    static ArchivoSeleccionado enMemoria(QString nombre, QByteArray bytes);
};

using SeleccionarArchivo = std::function<QCoro::Task<std::optional<ArchivoSeleccionado>>()>;
// Yields the saved path, or none when the person cancelled; a failed write throws. The title
// heads the save dialog.
using GuardarArchivo = std::function<QCoro::Task<std::optional<QString>>(
    QString nombreSugerido, QByteArray bytes, QString titulo)>;

inline constexpr qint64 kTamanoMaximoImportacion = 10'485'760;

QCoro::Task<std::optional<ArchivoSeleccionado>> seleccionarArchivoReal();
QCoro::Task<std::optional<QString>> guardarArchivoReal(QString nombreSugerido, QByteArray bytes,
                                                       QString titulo);

// The lower-case text after the last "."; none without a dot.
std::optional<QString> extensionDe(const QString &nombre);
// Rows made with csvFila, joined by "\n" with none after the last, one byte a character.
QByteArray textoPlantilla(const QList<QStringList> &filas);

// What the result view and the openers read of any kind's summary.
struct CifrasImportacion
{
    qint64 creados = 0;
    qint64 actualizados = 0;
    qint64 conError = 0;
    QList<ErrorFilaImportacion> errores;
};

// One kind of import, as the feature that owns the records describes it.
struct TipoImportacion
{
    QString titulo;
    QString introduccion;
    QString tituloSubida;
    QString textoSubida;
    QString nombrePlantilla;
    QString tituloGuardarPlantilla;
    QList<QStringList> plantilla;
    // The balances create records only: no updated chip, and "creadas".
    bool conActualizados = true;
    QString textoCreados; // "%1 creados"
    std::function<QCoro::Task<PrevisualizacionImportacion>(QByteArray, QString)> previsualizar;
    std::function<QCoro::Task<CifrasImportacion>(QByteArray, QString, MapeoColumnas,
                                                 std::shared_ptr<Cancelacion>)>
        importar;
};

// One target field and the column chosen for it.
class FilaMapeoColumna : public QWidget
{
    Q_OBJECT
public:
    FilaMapeoColumna(const CampoImportacionInfo &campo, const QStringList &encabezados,
                     std::optional<qint64> indiceSeleccionado,
                     std::function<void(std::optional<qint64>)> onChanged,
                     QWidget *padre = nullptr);

private:
    QComboBox *_selector;
    QLabel *_falta = nullptr;
};

class AsistenteImportacion : public QDialog
{
    Q_OBJECT
public:
    enum class Estado { seleccion, previsualizando, mapeo, subiendo, resultado };

    AsistenteImportacion(TipoImportacion tipo, SeleccionarArchivo seleccionar,
                         GuardarArchivo guardar, QWidget *padre = nullptr);
    ~AsistenteImportacion() override;

    Estado estado() const { return _estado; }
    std::optional<QString> aviso() const { return _aviso; }
    std::optional<QString> error() const { return _error; }
    // The amber note of an upload that ended without a summary.
    std::optional<QString> avisoInterrumpida() const { return _avisoMapeo; }
    // An upload may have changed the server's records without a summary reaching the page.
    bool posibleCambioSinResumen() const { return _posibleCambio; }
    const std::optional<CifrasImportacion> &cifras() const { return _cifras; }
    const QList<QPair<QString, std::optional<qint64>>> &mapeo() const { return _mapeo; }
    bool faltaAlgunObligatorioPorAsignar() const;

    QPushButton *botonImportar() const { return _importar; }
    // Keeps "Importar" from sending a file again whose upload got no answer; the page gives it
    // the reload of the list imported into (importarDesdePagina does).
    GuardiaReenvio *guardia() const { return _guardia; }
    QPushButton *botonCerrar() const { return _cerrar; }
    QScrollArea *desplazable() const { return _desplazable; }

    QCoro::Task<> elegirArchivo();
    QCoro::Task<> subirArchivo();
    QCoro::Task<> descargarPlantilla();
    void elegirOtroArchivo();
    void cancelarSubida();

    static QString textoInterrumpida();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    QCoro::Task<> _previsualizar();
    void _cambiarEstado(Estado estado);
    void _redibujar();
    void _vistaSeleccion(QVBoxLayout *cuerpo);
    void _vistaEspera(QVBoxLayout *cuerpo, const QString &texto);
    void _vistaMapeo(QVBoxLayout *cuerpo);
    void _vistaResultado(QVBoxLayout *cuerpo);
    void _cerrarConResultado();

    TipoImportacion _tipo;
    SeleccionarArchivo _seleccionar;
    GuardarArchivo _guardar;
    Estado _estado = Estado::seleccion;
    std::optional<ArchivoSeleccionado> _archivo;
    std::optional<QString> _aviso;
    std::optional<QString> _error;
    std::optional<QString> _avisoMapeo;
    bool _llevarFinSubidaALaVista = false;
    std::optional<PrevisualizacionImportacion> _previsualizacion;
    QList<QPair<QString, std::optional<qint64>>> _mapeo;
    std::shared_ptr<Cancelacion> _tokenCancelacion;
    std::optional<CifrasImportacion> _cifras;
    LoteVisible _loteErrores;
    bool _posibleCambio = false;
    // The server answered 2xx to this file's upload: sending it again would duplicate it.
    bool _subidaHecha = false;

    QLabel *_titulo;
    QPushButton *_cerrar;
    QScrollArea *_desplazable;
    QWidget *_cuerpo = nullptr;
    QWidget *_pie = nullptr;
    QVBoxLayout *_columna;
    QPushButton *_importar = nullptr;
    GuardiaReenvio *_guardia;
};

// A kind's dialog: `resultado()` is its own summary after a successful upload.
template <class Resumen> class DialogoImportacionDe : public AsistenteImportacion
{
public:
    using Destino = std::shared_ptr<std::optional<Resumen>>;
    std::optional<Resumen> resultado() const { return *_resumen; }

protected:
    DialogoImportacionDe(const std::function<TipoImportacion(Destino)> &hacerTipo,
                         SeleccionarArchivo seleccionar, GuardarArchivo guardar, QWidget *padre,
                         Destino destino = std::make_shared<std::optional<Resumen>>())
        : AsistenteImportacion(hacerTipo(destino), std::move(seleccionar), std::move(guardar),
                               padre),
          _resumen(std::move(destino))
    {}

private:
    Destino _resumen;
};

// The kind's import call, keeping its own summary (`Resumen`) for the dialog's typed result;
// `cifras` reads the figures every kind shows.
template <class Resumen, class Llamada, class Cifras>
auto importarCon(std::shared_ptr<std::optional<Resumen>> destino, Llamada llamada, Cifras cifras)
{
    return [destino, llamada, cifras](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                                      std::shared_ptr<Cancelacion> token)
               -> QCoro::Task<CifrasImportacion> {
        Resumen resumen = co_await llamada(std::move(bytes), std::move(nombre), std::move(mapeo),
                                           std::move(token));
        *destino = resumen;
        co_return cifras(resumen);
    };
}

// A feature's wizard: `Nombre(companyId, seleccionar, guardar, padre)`, with the feature's
// definition of `static TipoImportacion Nombre::tipo(QString companyId, Destino destino)`.
#define TVX_DIALOGO_IMPORTACION(Nombre, Resumen)                                                 \
    class Nombre : public DialogoImportacionDe<Resumen>                                          \
    {                                                                                            \
    public:                                                                                      \
        Nombre(QString companyId, SeleccionarArchivo seleccionar, GuardarArchivo guardar,        \
               QWidget *padre = nullptr)                                                         \
            : DialogoImportacionDe([companyId](Destino d) { return tipo(companyId, d); },         \
                                   std::move(seleccionar), std::move(guardar), padre)            \
        {}                                                                                       \
        static TipoImportacion tipo(QString companyId, Destino destino);                          \
    };

// The openers' message after an import: "<n> creados, <n> actualizados[, <n> con error]" (the
// balances: "<n> creadas[, <n> con error]"), and whether it is an error (rows rejected and
// nothing changed).
QPair<QString, bool> mensajeImportacion(const CifrasImportacion &cifras, bool conActualizados);

// The file routines the pages hand to the wizard: the real dialogs unless a test put fakes in.
struct RutinasArchivo
{
    SeleccionarArchivo seleccionar;
    GuardarArchivo guardar;

    static RutinasArchivo actuales();
    static void establecer(std::optional<RutinasArchivo> rutinas);
};

// Shows the wizard over `pagina` and acts on its outcome: after records changed, `recargar`
// runs before the message; a dialog closed without a summary shows nothing, but reloads when an
// upload may have changed records. The dialog is deleted afterwards.
QCoro::Task<> importarDesdePagina(QWidget *pagina, AsistenteImportacion *dialogo,
                                  bool conActualizados, std::function<QCoro::Task<>()> recargar);

} // namespace tvx
