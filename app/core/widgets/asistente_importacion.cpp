/*
 * Takes a CSV or Excel file through a modal dialog: pick, preview, match columns to fields,
 * upload, show the figures. The current step is in _estado, and _redibujar builds the body and
 * footer anew from it and the other members, so data must be in place before the step changes. The
 * steps that wait are coroutines; the dialog may be destroyed meanwhile, so they hold a QPointer
 * to it and check it before touching members again. A resend guard is asked before an upload and
 * told how a failed one ended. importarDesdePagina ties the dialog to a page: it waits for the
 * close, reloads the list if needed and shows the message.
 */
#include "core/widgets/asistente_importacion.h"

#include "core/plataforma/compartir_archivo.h"

#include "core/exportacion/csv.h"
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/esperar_dialogo.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

constexpr QRgb kRojo = colores::rojoClaro;
constexpr QRgb kCeleste = colores::informacion;

// The label has no parent yet; the layout that receives it gives it one.
QLabel *etiquetaColor(const QString &texto, QRgb color, const QString &nombre)
{
    auto *etiqueta = crearEtiqueta(texto);
    colorearEtiqueta(etiqueta, QColor(color));
    etiqueta->setObjectName(nombre);
    return etiqueta;
}

// One colour gives the whole chip its look: 12% for the background, 35% for the border, and full
// strength for icon and text.
QWidget *chipResultado(Icono cual, const QString &texto, QRgb color)
{
    auto *chip = new QFrame;
    chip->setObjectName(u"chipResultado"_s);
    const QColor base(color);
    darAspecto(chip, {.fondo = colorConOpacidad(color, 0.12),
                      .borde = colorConOpacidad(color, 0.35),
                      // Qt draws a corner wider than half the chip's height square.
                      .radio = 12});
    auto *fila = new QHBoxLayout(chip);
    fila->setContentsMargins(10, 4, 12, 4);
    fila->setSpacing(6);
    auto *imagen = new QLabel;
    imagen->setPixmap(icono(cual, base).pixmap(16, 16));
    fila->addWidget(imagen);
    auto *etiqueta = crearEtiqueta(texto);
    etiqueta->setObjectName(u"textoChip"_s);
    etiqueta->setFont(fuente(tema::textoNormal, QFont::Bold));
    // The text stays on one line, so the chip keeps its shape when space is short.
    etiqueta->setWordWrap(false);
    colorearEtiqueta(etiqueta, base);
    fila->addWidget(etiqueta);
    return chip;
}

} // namespace

ArchivoSeleccionado ArchivoSeleccionado::enMemoria(QString nombre, QByteArray bytes)
{
    // The size is read before bytes is moved from in the next line.
    const qint64 tamano = bytes.size();
    return {std::move(nombre), std::move(bytes), tamano};
}

// Takes what follows the last dot, in lower case: "a.b.XLSX" gives "xlsx", "datos." gives an empty
// string and "datos" gives nullopt.
std::optional<QString> extensionDe(const QString &nombre)
{
    const qsizetype punto = nombre.lastIndexOf(u'.');
    if (punto < 0)
        return std::nullopt;
    return nombre.mid(punto + 1).toLower();
}

// Rows are joined by a line feed, with none added after the last. The bytes are Latin-1, so the
// template's texts must stay within that character set or they are not kept.
QByteArray textoPlantilla(const QList<QStringList> &filas)
{
    QStringList lineas;
    for (const QStringList &fila : filas)
        lineas.append(csvFila(fila));
    return lineas.join(u'\n').toLatin1();
}

// Gives nullopt when no file was chosen and throws when the file cannot be opened. A file over the
// limit comes back with its size but no bytes, and elegirArchivo refuses it by that size.
QCoro::Task<std::optional<ArchivoSeleccionado>> seleccionarArchivoReal()
{
    QPointer<QFileDialog> dialogo = new QFileDialog;
    dialogo->setAcceptMode(QFileDialog::AcceptOpen);
    dialogo->setFileMode(QFileDialog::ExistingFile);
    dialogo->setDirectory(carpetaInicialArchivos());
    dialogo->setNameFilter(u"CSV o Excel (*.csv *.xlsx)"_s);
    auto eleccion = archivoElegido(dialogo);
    const std::optional<QString> ruta = co_await std::move(eleccion);
    if (!ruta)
        co_return std::nullopt;
    const QFileInfo info(*ruta);
    ArchivoSeleccionado archivo{info.fileName(), {}, info.size()};
    // A file over the limit is refused by its size alone: reading it could exhaust memory.
    if (archivo.tamano > 0 && archivo.tamano <= kTamanoMaximoImportacion) {
        QFile entrada(info.filePath());
        if (!entrada.open(QIODevice::ReadOnly))
            throw std::runtime_error(entrada.errorString().toStdString());
        archivo.bytes = entrada.readAll();
        // The size is taken again from the bytes read, so that both agree even if the file changed
        // after its information was looked up.
        archivo.tamano = archivo.bytes.size();
    }
    co_return archivo;
}

QCoro::Task<std::optional<QString>> guardarArchivoReal(QString nombreSugerido, QByteArray bytes,
                                                       QString titulo)
{
    // The extension comes from the suggested name, with csv as the fallback: "lista.xlsx" gives
    // "xlsx" and "lista" gives "csv". Unlike extensionDe, it keeps the case.
    const qsizetype punto = nombreSugerido.lastIndexOf(u'.');
    const QString extension = punto < 0 ? u"csv"_s : nombreSugerido.mid(punto + 1);
    auto guardado = guardarCopiaComo(std::move(bytes), nombreSugerido, extension, titulo, nullptr);
    co_return co_await std::move(guardado);
}

// Returns the text and whether it is to be shown as an error. It is one only when rows failed and
// nothing changed: 0 created, 0 updated and 3 failed gives true, while 1 created and 3 failed
// gives false. Without conActualizados the updated count is neither shown nor weighed.
QPair<QString, bool> mensajeImportacion(const CifrasImportacion &cifras, bool conActualizados)
{
    QString texto = conActualizados
                        ? u"%1 creados, %2 actualizados"_s.arg(formatearEntero(cifras.creados),
                                                               formatearEntero(cifras.actualizados))
                        : u"%1 creadas"_s.arg(formatearEntero(cifras.creados));
    if (cifras.conError > 0)
        texto += u", %1 con error"_s.arg(formatearEntero(cifras.conError));
    const bool cambio = cifras.creados > 0 || (conActualizados && cifras.actualizados > 0);
    return {texto, cifras.conError > 0 && !cambio};
}

// A row for one field, with its name on the left and the column drop-down on the right in a 4 to 5
// ratio. The row does not store the choice: it hands it to onChanged, and the missing mark is
// decided here once, so it changes only when the owner builds the row again.
FilaMapeoColumna::FilaMapeoColumna(const CampoImportacionInfo &campo,
                                   const QStringList &encabezados,
                                   std::optional<qint64> indiceSeleccionado,
                                   std::function<void(std::optional<qint64>)> onChanged,
                                   QWidget *padre)
    : QWidget(padre)
{
    setObjectName(u"filaMapeo"_s);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 4, 0, 4);
    auto *nombre = new QHBoxLayout;
    auto *etiqueta = crearEtiqueta(campo.etiqueta);
    etiqueta->setObjectName(u"etiquetaCampo"_s);
    etiqueta->setFont(fuente(tema::textoNormal, QFont::Bold));
    nombre->addWidget(etiqueta);
    if (campo.obligatorio)
        nombre->addWidget(etiquetaColor(u" *"_s, kRojo, u"obligatorio"_s));
    nombre->addStretch();
    fila->addLayout(nombre, 4);

    auto *derecha = new QVBoxLayout;
    _selector = new QComboBox;
    _selector->setObjectName(u"selectorColumna"_s);
    // The first entry carries an invalid QVariant, which stands for no column. The headers follow
    // it, so column i sits at position i + 1 and carries i as its data.
    _selector->addItem(u"Sin asignar"_s, QVariant());
    for (qsizetype i = 0; i < encabezados.size(); ++i)
        _selector->addItem(encabezados.at(i), QVariant::fromValue<qint64>(i));
    // Column 2 selects position 3, and no column selects position 0. The index must lie within the
    // headers, which _previsualizar makes sure of for detected ones.
    _selector->setCurrentIndex(indiceSeleccionado ? int(*indiceSeleccionado) + 1 : 0);
    derecha->addWidget(_selector);
    if (campo.obligatorio && !indiceSeleccionado) {
        _falta = etiquetaColor(u"Falta asignar"_s, kRojo, u"faltaAsignar"_s);
        _falta->setFont(fuente(tema::textoPequeno));
        derecha->addWidget(_falta);
    }
    fila->addLayout(derecha, 5);
    // The activated signal comes only from the user's choice, so setting the index above does not
    // call onChanged. It is also sent when the same entry is chosen again.
    connect(_selector, &QComboBox::activated, this, [this, onChanged](int indice) {
        const QVariant valor = _selector->itemData(indice);
        onChanged(valor.isValid() ? std::optional<qint64>(valor.toLongLong()) : std::nullopt);
    });
}

// Builds the parts that last as long as the dialog: title, close button and scroll area. What goes
// inside and below the scroll area is made by _redibujar.
AsistenteImportacion::AsistenteImportacion(TipoImportacion tipo, SeleccionarArchivo seleccionar,
                                           GuardarArchivo guardar, QWidget *padre)
    : QDialog(padre), _tipo(std::move(tipo)), _seleccionar(std::move(seleccionar)),
      _guardar(std::move(guardar))
{
    setObjectName(u"asistenteImportacion"_s);
    setWindowTitle(_tipo.titulo);
    _guardia = new GuardiaReenvio(nullptr, nullptr, this);
    // The same file picked in a new wizard asks first while its upload may have landed.
    _guardia->recordarEn([this]() -> QString {
        if (!_archivo)
            return {};
        // The hash ties the key to the content: a corrected file under the same name gets another
        // key, and so does the same file in an import with another title.
        const QByteArray huella =
            QCryptographicHash::hash(_archivo->bytes, QCryptographicHash::Sha256).toHex();
        return u"importación\n"_s + _tipo.titulo + u'\n' + _archivo->nombre + u'\n' +
               QString::fromLatin1(huella);
    });
    // Redrawing sets "Importar" again from the guard's state. The other steps have no such button,
    // so they are left alone.
    connect(_guardia, &GuardiaReenvio::revisada, this, [this] {
        if (_estado != Estado::mapeo)
            return;
        // The body is built anew from its top: what became of the upload, below the sample
        // table, must not drop out of view.
        _llevarFinSubidaALaVista = _avisoMapeo || _error;
        _redibujar();
    });
    setModal(true);
    resize(dialogMaxWidth(padre, 560), dialogMaxHeight(padre, 640));
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(24, 20, 24, 20);
    auto *cabecera = new QHBoxLayout;
    _titulo = new QLabel;
    _titulo->setObjectName(u"titulo"_s);
    _titulo->setTextFormat(Qt::PlainText);
    _titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabecera->addWidget(_titulo, 1);
    _cerrar = new QPushButton;
    _cerrar->setObjectName(u"cerrarAsistente"_s);
    _cerrar->setIcon(icono(Icono::cerrar));
    _cerrar->setToolTip(u"Cerrar"_s);
    aplicarVariante(_cerrar, VarianteBoton::texto);
    connect(_cerrar, &QPushButton::clicked, this, &AsistenteImportacion::reject);
    cabecera->addWidget(_cerrar);
    _columna->addLayout(cabecera);
    _desplazable = new QScrollArea;
    _desplazable->setObjectName(u"desplazableImportacion"_s);
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    _columna->addWidget(_desplazable, 1);
    // This comes last because drawing uses the title, the close button, the column layout and the
    // scroll area made above.
    _redibujar();
}

AsistenteImportacion::~AsistenteImportacion() = default;

QString AsistenteImportacion::textoInterrumpida()
{
    return u"La importación se interrumpió y pudo haberse aplicado en parte. Revisa antes de "
           "volver a subir el archivo."_s;
}

// Fields are matched to the mapping by their key, and a required field with no entry counts the
// same as one with no column. Without a preview the answer is false, so a caller that needs a file
// ready must also check the step, as subirArchivo does.
bool AsistenteImportacion::faltaAlgunObligatorioPorAsignar() const
{
    if (!_previsualizacion)
        return false;
    for (const CampoImportacionInfo &campo : _previsualizacion->campos) {
        if (!campo.obligatorio)
            continue;
        const auto it = std::find_if(_mapeo.cbegin(), _mapeo.cend(),
                                     [&](const auto &par) { return par.first == campo.campo; });
        if (it == _mapeo.cend() || !it->second)
            return true;
    }
    return false;
}

// Escape, the close button and, through QDialog::closeEvent, the window's own close all arrive
// here, so an import that finished gives the same result whichever way the dialog is closed.
void AsistenteImportacion::reject()
{
    // While the upload runs its outcome must reach the page: "Cancelar" is the way out.
    if (_estado == Estado::subiendo)
        return;
    _cerrarConResultado();
}

void AsistenteImportacion::closeEvent(QCloseEvent *evento)
{
    // The event is refused before the base class sees it, so the window stays open until the
    // upload ends.
    if (_estado == Estado::subiendo) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

// The result code depends on whether an upload left figures, not on which button closed the
// dialog.
void AsistenteImportacion::_cerrarConResultado()
{
    done(_cifras ? QDialog::Accepted : QDialog::Rejected);
}

void AsistenteImportacion::_cambiarEstado(Estado estado)
{
    // The step is set first because _redibujar reads it to choose the view.
    _estado = estado;
    _redibujar();
}

// Picks a file, checks it by extension and size, and goes straight on to the preview. A cancelled
// pick changes nothing.
QCoro::Task<> AsistenteImportacion::elegirArchivo()
{
    QPointer<AsistenteImportacion> self = this;
    std::optional<ArchivoSeleccionado> elegido = co_await _seleccionar();
    // The step is checked again because it may have moved on while the picker was open; a late
    // answer is then dropped.
    if (!self || !elegido || _estado != Estado::seleccion)
        co_return;
    const std::optional<QString> extension = extensionDe(elegido->nombre);
    // Only the first reason that applies is shown, in the order format, size, emptiness. The size
    // comparison is strict, so a file of exactly the limit passes.
    std::optional<QString> rechazo;
    if (!extension || (*extension != u"csv"_s && *extension != u"xlsx"_s))
        rechazo = u"Formato no soportado. Elige un archivo CSV o Excel (.xlsx)."_s;
    else if (elegido->tamano > kTamanoMaximoImportacion)
        rechazo = u"El archivo es demasiado grande (máximo 10 MB)."_s;
    else if (elegido->tamano == 0)
        rechazo = u"El archivo está vacío."_s;
    if (rechazo) {
        // A refused file is not kept, so the button asks for a file again and the reason appears
        // below it.
        _archivo.reset();
        _aviso = rechazo;
        _redibujar();
        co_return;
    }
    _archivo = std::move(elegido);
    _aviso.reset();
    // This mark belongs to the file uploaded before, and a new file must be free to go up.
    _subidaHecha = false;
    co_await _previsualizar();
}

// Sends the file to be read and starts the mapping from the columns detected in it. On failure it
// goes back to the first step with the message; on success it opens the mapping step.
QCoro::Task<> AsistenteImportacion::_previsualizar()
{
    if (!_archivo)
        co_return;
    QPointer<AsistenteImportacion> self = this;
    _cambiarEstado(Estado::previsualizando);
    std::optional<PrevisualizacionImportacion> respuesta;
    QString falla;
    try {
        respuesta = co_await _tipo.previsualizar(_archivo->bytes, _archivo->nombre);
    } catch (...) {
        // Only a local is written here, because the dialog may already be gone and that is checked
        // just below.
        falla = mensajeDeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!respuesta) {
        // The file is dropped with the failure, so the user picks again, and the message is shown
        // as the notice of the first step.
        _archivo.reset();
        _aviso = falla;
        _cambiarEstado(Estado::seleccion);
        co_return;
    }
    _previsualizacion = std::move(respuesta);
    _mapeo.clear();
    const qsizetype columnas = _previsualizacion->encabezadosArchivo.size();
    for (const CampoImportacionInfo &campo : _previsualizacion->campos) {
        std::optional<qint64> indice = campo.columnaDetectadaIndice;
        // With 5 headers, 0 to 4 are kept, while -1 or 5 become unassigned. The index is later
        // used as a position in the drop-down, which has no entry for such values.
        if (indice && (*indice < 0 || *indice >= columnas))
            indice.reset();
        // A field without a column gets an entry too: the drop-down's callback changes existing
        // entries and adds none.
        _mapeo.append({campo.campo, indice});
    }
    _avisoMapeo.reset();
    // The preview and mapping are complete by now, as _vistaMapeo reads both during this call.
    _cambiarEstado(Estado::mapeo);
}

void AsistenteImportacion::elegirOtroArchivo()
{
    _archivo.reset();
    _previsualizacion.reset();
    _mapeo.clear();
    _avisoMapeo.reset();
    _subidaHecha = false;
    _guardia->olvidar();
    // The step changes last, because the redraw reads the members cleared above.
    _cambiarEstado(Estado::seleccion);
}

// Uploads the file with the chosen columns and sorts the end into three cases: figures to show, an
// outcome that may have changed data, or a plain failure. The last two go back to the mapping step
// with the file still held.
QCoro::Task<> AsistenteImportacion::subirArchivo()
{
    // The conditions are checked here and not left to the button's enabled state. The step stays
    // at mapeo while the guard is awaited below, so it cannot stop a second click by itself and
    // the guard is asked about the click as well.
    if (!_archivo || faltaAlgunObligatorioPorAsignar() || _subidaHecha ||
        _estado != Estado::mapeo || !_guardia->admiteClic())
        co_return;
    QPointer<AsistenteImportacion> self = this;
    const bool admitido = co_await _guardia->admitirEnvio();
    // The dialog may have been closed or moved to another step during the wait, so the earlier
    // checks of both no longer hold.
    if (!self || !admitido || _estado != Estado::mapeo)
        co_return;
    // The request and the dialog share one token, which is how cancelarSubida reaches an upload
    // that is already running. Each upload gets its own.
    auto token = std::make_shared<Cancelacion>();
    _tokenCancelacion = token;
    // Messages of an earlier attempt go before the redraw, so they do not appear beside the new
    // outcome.
    _error.reset();
    _avisoMapeo.reset();
    _cambiarEstado(Estado::subiendo);
    // Fields without a column are left out: a mapping of A to 2 and B to none sends only A with 2.
    MapeoColumnas enviar;
    for (const auto &[campo, indice] : std::as_const(_mapeo))
        if (indice)
            enviar.append({campo, *indice});
    std::optional<CifrasImportacion> cifras;
    std::exception_ptr falla;
    try {
        cifras = co_await _tipo.importar(_archivo->bytes, _archivo->nombre, enviar, token);
    } catch (...) {
        // The exception is kept for later, as the dialog has to be checked before any member is
        // written.
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    if (cifras) {
        // The figures are stored before the step changes because _vistaResultado reads them
        // without a check. The list of row errors starts again from its first page.
        _cifras = std::move(cifras);
        _loteErrores.reiniciar();
        _cambiarEstado(Estado::resultado);
        co_return;
    }
    // Stopped, timed out or answered 2xx with a summary that could not be read: the server's
    // state is unknown, or changed without a summary.
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (resultado.hecha() || resultado.desconocida()) {
        // A write known to be done locks "Importar" until another file is chosen. With an unknown
        // outcome the button stays usable, and the guard decides on a new attempt.
        _subidaHecha = resultado.hecha();
        _avisoMapeo = textoInterrumpida();
        // Nothing clears this mark afterwards, so importarDesdePagina learns of it at the close
        // even if a later attempt ends otherwise.
        _posibleCambio = true;
    } else {
        _error = resultado.mensaje.isEmpty() ? mensajeDeError(falla) : resultado.mensaje;
    }
    // This is set before the redraw, which consumes it to scroll to the message.
    _llevarFinSubidaALaVista = true;
    _cambiarEstado(Estado::mapeo);
    // Without an answer the list imported into reloads now, and "Importar" asks before
    // sending the file again.
    _guardia->terminar(resultado);
    // The button was drawn before the guard was told of the outcome, and the guard may be
    // reloading since then, so its state is worked out again.
    if (resultado.desconocida() && _importar)
        _importar->setEnabled(!_guardia->recargando() && !faltaAlgunObligatorioPorAsignar());
}

// This only signals the token. The step changes when the pending request ends and subirArchivo
// takes up its result.
void AsistenteImportacion::cancelarSubida()
{
    if (_tokenCancelacion)
        _tokenCancelacion->cancelar();
}

// Saves the example file and reports on it without changing the step, so it leaves the import as
// it was.
QCoro::Task<> AsistenteImportacion::descargarPlantilla()
{
    QPointer<AsistenteImportacion> self = this;
    // The message goes to the page behind the dialog, or to the dialog itself when it has no
    // parent. The page is tracked too, since it can go away while the save dialog is open.
    QPointer<QWidget> pagina = parentWidget() ? parentWidget() : this;
    const QByteArray bytes = textoPlantilla(_tipo.plantilla);
    std::optional<QString> ruta;
    QString falla;
    try {
        ruta = co_await _guardar(_tipo.nombrePlantilla, bytes, _tipo.tituloGuardarPlantilla);
    } catch (const std::exception &e) {
        falla = QString::fromUtf8(e.what());
    } catch (...) {
        falla = mensajeErrorGeneral();
    }
    if (!self || !pagina)
        co_return;
    // No failure and no path means that the user cancelled the save, and then nothing is shown.
    if (!falla.isEmpty())
        mostrarMensajeAcento(pagina, u"No se pudo guardar la plantilla: %1"_s.arg(falla),
                             TipoMensaje::error);
    else if (ruta)
        mostrarMensajeAcento(pagina, u"Plantilla guardada correctamente"_s, TipoMensaje::exito,
                             std::chrono::milliseconds(4000));
}

// Builds the body and the footer anew for the current step, so the views never have to be updated
// piece by piece. Widgets of the old body are gone afterwards, and code called from one of them
// has to put this off to a later turn.
void AsistenteImportacion::_redibujar()
{
    // The old button goes away with its footer, and only the mapping step makes a new one, so the
    // pointer must not outlive it.
    _importar = nullptr;
    // The redraw can run inside the click of a footer button, such as "Elegir otro archivo", so
    // the footer cannot be deleted on the spot.
    if (_pie) {
        _columna->removeWidget(_pie);
        // Hidden now: it is deleted only on the next turn of the loop.
        _pie->hide();
        _pie->deleteLater();
        _pie = nullptr;
    }
    _cuerpo = new QWidget;
    _cuerpo->setObjectName(u"cuerpoImportacion"_s);
    auto *cuerpo = new QVBoxLayout(_cuerpo);
    cuerpo->setContentsMargins(0, 0, 8, 0);
    cuerpo->setSpacing(12);
    _pie = new QWidget;
    auto *pie = new QHBoxLayout(_pie);
    pie->setContentsMargins(0, 8, 0, 0);
    // The close button is off in the same step in which reject ignores the request.
    _cerrar->setEnabled(_estado != Estado::subiendo);

    switch (_estado) {
    case Estado::seleccion:
        _titulo->setText(_tipo.titulo);
        _vistaSeleccion(cuerpo);
        break;
    case Estado::previsualizando:
        _titulo->setText(u"Revisando tu archivo"_s);
        _vistaEspera(cuerpo, u"Viendo qué columnas trae tu archivo..."_s);
        break;
    case Estado::mapeo: {
        _titulo->setText(u"Confirma las columnas"_s);
        _vistaMapeo(cuerpo);
        auto *otro = crearBoton(u"Elegir otro archivo"_s, VarianteBoton::contorno);
        otro->setObjectName(u"elegirOtro"_s);
        connect(otro, &QPushButton::clicked, this, &AsistenteImportacion::elegirOtroArchivo);
        pie->addWidget(otro);
        _importar = crearBoton(u"Importar"_s, VarianteBoton::lleno);
        _importar->setObjectName(u"importar"_s);
        _importar->setIcon(icono(Icono::subir, QColor(colores::sobrePrimario)));
        // Three things keep it off: a required field without a column, a file already applied, and
        // a reload by the guard that is still running.
        _importar->setEnabled(!faltaAlgunObligatorioPorAsignar() && !_subidaHecha &&
                              !_guardia->recargando());
        // A click handler cannot await, so the coroutine is launched and runs on by itself.
        connect(_importar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(subirArchivo()); });
        pie->addWidget(_importar, 1);
        break;
    }
    case Estado::subiendo: {
        _titulo->setText(_tipo.tituloSubida);
        _vistaEspera(cuerpo, _tipo.textoSubida);
        pie->addStretch();
        auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
        cancelar->setObjectName(u"cancelarSubida"_s);
        connect(cancelar, &QPushButton::clicked, this, &AsistenteImportacion::cancelarSubida);
        pie->addWidget(cancelar);
        break;
    }
    case Estado::resultado: {
        _titulo->setText(u"Resultado de la importación"_s);
        _vistaResultado(cuerpo);
        auto *cerrar = crearBoton(u"Cerrar"_s, VarianteBoton::lleno);
        cerrar->setObjectName(u"cerrarResultado"_s);
        connect(cerrar, &QPushButton::clicked, this, &AsistenteImportacion::_cerrarConResultado);
        pie->addWidget(cerrar, 1);
        break;
    }
    }
    // The stretch takes the spare height, which keeps the content at the top.
    cuerpo->addStretch();
    // The scroll area owns its widget and deletes the previous one here.
    _desplazable->setWidget(_cuerpo);
    // The first step and the preview add nothing to the footer, so it is dropped and its margin
    // takes no room.
    if (pie->count() == 0) {
        _pie->deleteLater();
        _pie = nullptr;
    } else {
        _columna->addWidget(_pie);
    }
}

void AsistenteImportacion::_vistaSeleccion(QVBoxLayout *cuerpo)
{
    auto *intro = crearEtiqueta(_tipo.introduccion);
    colorearEtiqueta(intro, QColor(colores::textoSecundario));
    cuerpo->addWidget(intro);
    auto *plantilla = crearBoton(u"Descargar plantilla de ejemplo"_s, VarianteBoton::contorno);
    plantilla->setObjectName(u"descargarPlantilla"_s);
    plantilla->setIcon(icono(Icono::documento));
    connect(plantilla, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(descargarPlantilla()); });
    cuerpo->addWidget(plantilla);

    // One large button serves both to ask for a file and to show the one held: its icon, colour
    // and text follow _archivo.
    auto *area = new QPushButton;
    area->setObjectName(u"areaArchivo"_s);
    area->setMinimumHeight(120);
    aplicarVariante(area, VarianteBoton::contorno);
    area->setIcon(icono(_archivo ? Icono::documento : Icono::subir,
                        QColor(_archivo ? colores::primario : colores::textoSecundario)));
    area->setIconSize(QSize(28, 28));
    area->setText(_archivo ? _archivo->nombre : u"Toca para elegir un archivo CSV o Excel"_s);
    connect(area, &QPushButton::clicked, this, [this] { lanzarSinEsperar(elegirArchivo()); });
    cuerpo->addWidget(area);
    if (_aviso)
        cuerpo->addWidget(etiquetaColor(*_aviso, colores::aviso, u"aviso"_s));
    if (_error)
        cuerpo->addWidget(etiquetaColor(*_error, kRojo, u"error"_s));
}

// The preview and the upload share this view and differ only in the text.
void AsistenteImportacion::_vistaEspera(QVBoxLayout *cuerpo, const QString &texto)
{
    cuerpo->addSpacing(24);
    auto *giro = new IndicadorCircular(32);
    giro->setObjectName(u"giroEspera"_s);
    cuerpo->addWidget(giro, 0, Qt::AlignHCenter);
    cuerpo->addSpacing(12);
    auto *espera = crearEtiqueta(texto);
    espera->setObjectName(u"textoEspera"_s);
    espera->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(espera, QColor(colores::textoSecundario));
    cuerpo->addWidget(espera);
}

void AsistenteImportacion::_vistaMapeo(QVBoxLayout *cuerpo)
{
    // No check is needed: the mapping step is entered only after a preview was stored, and
    // dropping the preview leaves that step.
    const PrevisualizacionImportacion &vista = *_previsualizacion;
    cuerpo->addWidget(crearEtiqueta(
        vista.camposObligatoriosSinDetectar.isEmpty()
            ? u"Reconocimos todas las columnas obligatorias solas. Revísalas y confirma."_s
            : u"No reconocimos algunas columnas obligatorias -- elige a mano a qué columna de tu "
              "archivo corresponde cada una."_s));
    auto *total = crearEtiqueta(u"%1 filas con datos en \"%2\""_s.arg(
        formatearEntero(vista.totalFilas), _archivo ? _archivo->nombre : QString()));
    total->setObjectName(u"totalFilas"_s);
    QFont cursiva = fuente(tema::textoPequeno);
    cursiva.setItalic(true);
    total->setFont(cursiva);
    cuerpo->addWidget(total);
    for (const CampoImportacionInfo &campo : vista.campos) {
        // Stays empty when the mapping has no entry for the field, which the row shows as
        // unassigned.
        std::optional<qint64> indice;
        for (const auto &par : std::as_const(_mapeo))
            if (par.first == campo.campo)
                indice = par.second;
        // The callback keeps its own copy of the key, because campo refers to the preview's data
        // and the callback is run after this loop.
        const QString clave = campo.campo;
        cuerpo->addWidget(new FilaMapeoColumna(
            campo, vista.encabezadosArchivo, indice, [this, clave](std::optional<qint64> nuevo) {
                for (auto &par : _mapeo)
                    if (par.first == clave)
                        par.second = nuevo;
                // Rebuilding deletes the drop-down that called us: do it on the next turn.
                QMetaObject::invokeMethod(this, [this] { _redibujar(); }, Qt::QueuedConnection);
            }));
    }
    if (!vista.filasMuestra.isEmpty()) {
        auto *linea = new QFrame;
        linea->setFrameShape(QFrame::HLine);
        cuerpo->addWidget(linea);
        auto *encabezado = crearEtiqueta(u"Vista previa de tus datos"_s);
        encabezado->setFont(fuente(tema::textoNormal, QFont::Bold));
        cuerpo->addWidget(encabezado);
        // The headers set the width of the table, whatever the length of the sample rows.
        const int columnas = int(vista.encabezadosArchivo.size());
        auto *tabla = new QTableWidget(int(vista.filasMuestra.size()), columnas);
        tabla->setObjectName(u"tablaMuestra"_s);
        tabla->setHorizontalHeaderLabels(vista.encabezadosArchivo);
        tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabla->verticalHeader()->hide();
        for (int fila = 0; fila < vista.filasMuestra.size(); ++fila) {
            const QStringList &celdas = vista.filasMuestra.at(fila);
            // Rows longer or shorter than the headers are cut or padded to them.
            for (int columna = 0; columna < columnas; ++columna)
                tabla->setItem(fila, columna,
                               new QTableWidgetItem(columna < celdas.size() ? celdas.at(columna)
                                                                            : QString()));
        }
        // Allows 30 pixels a row plus 8, up to 220. With a header of 25, 3 rows give 25 + 90 + 8 =
        // 123, while 10 rows would give 333 and are held at 220, where the table scrolls.
        tabla->setMinimumHeight(
            qMin(220, tabla->horizontalHeader()->height() + 30 * int(vista.filasMuestra.size()) + 8));
        cuerpo->addWidget(tabla);
    }
    // Points to the lowest message drawn: the error, if there is one, otherwise the notice.
    QWidget *finSubida = nullptr;
    if (_avisoMapeo) {
        finSubida = etiquetaColor(*_avisoMapeo, colores::aviso, u"avisoInterrumpida"_s);
        cuerpo->addWidget(finSubida);
    }
    if (_error) {
        finSubida = etiquetaColor(*_error, kRojo, u"error"_s);
        cuerpo->addWidget(finSubida);
    }
    // The upload's failure is below the table: show it once, not on every redraw.
    if (std::exchange(_llevarFinSubidaALaVista, false))
        llevarALaVista(finSubida);
}

// Shows the totals as chips and, below them, one page of the rows that failed with their reasons.
void AsistenteImportacion::_vistaResultado(QVBoxLayout *cuerpo)
{
    // The result step is entered only after the figures were stored, so they are read without a
    // check.
    const CifrasImportacion &cifras = *_cifras;
    auto *chips = new QWidget;
    auto *flujo = new FlujoLayout(chips);
    flujo->setContentsMargins(0, 0, 0, 0);
    // The created chip appears even at zero. The updated one depends on the kind of import, and
    // the error one on there being errors.
    flujo->addWidget(chipResultado(
        Icono::agregar, _tipo.textoCreados.arg(formatearEntero(cifras.creados)), colores::exito));
    if (_tipo.conActualizados)
        flujo->addWidget(chipResultado(
            Icono::refrescar, u"%1 actualizados"_s.arg(formatearEntero(cifras.actualizados)),
            kCeleste));
    if (cifras.conError > 0)
        flujo->addWidget(chipResultado(
            Icono::error, u"%1 con error"_s.arg(formatearEntero(cifras.conError)), kRojo));
    cuerpo->addWidget(chips);
    // The error count and the list of details are separate data; without details the view ends at
    // the chips.
    if (cifras.errores.isEmpty())
        return;
    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    cuerpo->addWidget(linea);
    const PaginaVisible<ErrorFilaImportacion> pagina = _loteErrores.paginar(cifras.errores);
    for (const ErrorFilaImportacion &e : pagina.items) {
        auto *fila = new QWidget;
        fila->setObjectName(u"filaError"_s);
        auto *capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 0, 0, 0);
        // The number and its reason read as one text: "Fila 4: …".
        capa->setSpacing(0);
        QLabel *punto = etiquetaColor(u"●"_s, kRojo, u"punto"_s);
        punto->setContentsMargins(0, 0, 6, 0);
        capa->addWidget(punto, 0, Qt::AlignTop);
        const QString numero = u"Fila %1"_s.arg(e.fila);
        auto *fuerte = crearEtiqueta(numero);
        fuerte->setWordWrap(false);
        fuerte->setFont(fuente(tema::textoNormal, QFont::Bold));
        capa->addWidget(fuerte, 0, Qt::AlignTop);
        // Row 4 with the name "Ana" and the reason "sin precio" reads "Fila 4 (Ana): sin precio",
        // and without a name "Fila 4: sin precio". The two-argument arg fills both places in one
        // pass, so a percent mark inside the name is not taken for a place.
        const QString resto = (e.valorNombre ? u" (%1): %2"_s.arg(*e.valorNombre, e.motivo)
                                             : u": %1"_s.arg(e.motivo));
        capa->addWidget(crearEtiqueta(resto), 1);
        // The line is split over two labels, so the row carries its whole text as a property.
        fila->setProperty("texto", QString(numero + resto));
        cuerpo->addWidget(fila);
    }
    // Both callbacks move the page at once but redraw on the next turn, since the redraw deletes
    // the pager that is calling them. The scroll to the top follows the redraw, when the new body
    // is in place.
    auto *pager = new ControlPaginacion(
        pagina, cifras.errores.size(),
        [this] {
            _loteErrores.retroceder();
            QMetaObject::invokeMethod(this, [this] {
                _redibujar();
                desplazarArriba(_desplazable);
            }, Qt::QueuedConnection);
        },
        [this] {
            _loteErrores.avanzar();
            QMetaObject::invokeMethod(this, [this] {
                _redibujar();
                desplazarArriba(_desplazable);
            }, Qt::QueuedConnection);
        });
    pager->setObjectName(u"paginacionErrores"_s);
    cuerpo->addWidget(pager);
}

namespace {

// Returns a reference, so the same function serves to read the replacement and to set it.
std::optional<RutinasArchivo> &rutinasDePrueba()
{
    static std::optional<RutinasArchivo> rutinas;
    return rutinas;
}

} // namespace

// Returns a copy of the replacement if one is set, otherwise the routines that open real file
// dialogs.
RutinasArchivo RutinasArchivo::actuales()
{
    if (rutinasDePrueba())
        return *rutinasDePrueba();
    return {&seleccionarArchivoReal, &guardarArchivoReal};
}

// Passing nullopt brings the real routines back. A wizard already built keeps the ones it was
// given.
void RutinasArchivo::establecer(std::optional<RutinasArchivo> rutinas)
{
    rutinasDePrueba() = std::move(rutinas);
}

// Shows the wizard over a page and settles the page afterwards. It takes charge of the dialog and
// schedules its deletion after the close, so the caller must not delete or reuse it. Either object
// may go away during a wait, and both are tracked for that.
QCoro::Task<> importarDesdePagina(QWidget *pagina, AsistenteImportacion *dialogo,
                                  bool conActualizados, std::function<QCoro::Task<>()> recargar)
{
    QPointer<QWidget> self = pagina;
    QPointer<AsistenteImportacion> asistente = dialogo;
    // An upload with no answer reloads the list at once; the close need not reload it again.
    auto recargada = std::make_shared<bool>(false);
    GuardiaReenvio::Recargar recargarYa = [self, recargar,
                                           recargada]() -> QCoro::Task<ResultadoRecarga> {
        if (!self)
            co_return ResultadoRecarga();
        *recargada = true;
        co_await recargar();
        // Tells the guard whether the page was still there when the reload ended.
        co_return ResultadoRecarga(bool(self));
    };
    // This is set before the dialog is awaited, since uploads take place while it is open.
    dialogo->guardia()->establecerRevision(std::move(recargarYa));
    co_await esperarDialogo(asistente);
    if (!asistente)
        co_return;
    // Both values are copied out before the dialog is given up for deletion.
    const std::optional<CifrasImportacion> cifras = asistente->cifras();
    const bool posibleCambio = asistente->posibleCambioSinResumen();
    asistente->deleteLater();
    if (!self)
        co_return;
    // Without figures no message is shown here. The list is reloaded only if an upload may have
    // changed it and the guard has not done so already.
    if (!cifras) {
        if (posibleCambio && !*recargada)
            co_await recargar();
        co_return;
    }
    const bool cambio = cifras->creados > 0 || (conActualizados && cifras->actualizados > 0);
    // With figures the earlier reload does not count: a first attempt without an answer reloads
    // the list, and a second that succeeds changes it again. Figures with nothing but errors
    // reload only if an earlier attempt may have left changes.
    if (cambio || posibleCambio)
        co_await recargar();
    // The page may have been closed during the reload, and the message needs it as its place.
    if (!self)
        co_return;
    const auto [texto, esError] = mensajeImportacion(*cifras, conActualizados);
    mostrarMensajeAcento(self, texto, esError ? TipoMensaje::error : TipoMensaje::exito);
}

} // namespace tvx
