/*
 * Walks the user through linking an authenticator app, in two steps that share one column. The
 * constructor builds the frame and starts _iniciar(), which fetches the key and QR picture and
 * inserts the scan step. _confirmar() sends the typed code back together with that key through the
 * inherited enviar(), then inserts the backup codes step. What is visible follows from _cargando,
 * _datos and _codigosRespaldo, so a change of stage sets those members first and then calls
 * pintar().
 */
#include "pages/cuenta/dialogo_activar_2fa.h"

#include "core/network/network_exception.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "pages/cuenta/piezas_cuenta.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace tvx {

namespace {
// White border in pixels on each side of the QR picture; scanners need a light margin around the
// symbol to find it.
constexpr int kMargenQr = 8;
} // namespace

// The order at the end matters: pintar() uses _progreso, _cancelar, _primario and _listo without
// null checks, so it may run only after they exist. _iniciar() comes last because a QCoro task
// starts running at once and inserts into _cuerpo.
DialogoActivar2FA::DialogoActivar2FA(QWidget *padre)
    : DialogoSolicitud(padre)
{
    setObjectName(QStringLiteral("DialogoActivar2FA"));
    auto *col = armarDialogo(this, QStringLiteral("Activar verificación en dos pasos"));
    // The lookup goes by object name and gives null when there is no such label, hence the check
    // in pintar().
    _titulo = findChild<QLabel *>(QStringLiteral("titulo"));
    const int ancho = dialogMaxWidth(padre, 420);

    auto *contenido = new QWidget;
    contenido->setFixedWidth(ancho);
    _cuerpo = new QVBoxLayout(contenido);
    _cuerpo->setContentsMargins(0, 0, 0, 0);
    _cuerpo->setSpacing(12);
    _progreso = new IndicadorCircular(32, contenido);
    _cuerpo->addWidget(_progreso, 0, Qt::AlignHCenter);
    _cuerpo->addWidget(crearLineaError(contenido));
    _cuerpo->addStretch(1);
    col->addWidget(contenido, 1);

    auto *acciones = armarAcciones(col, QStringLiteral("Confirmar"),
                                   [this] { lanzarSinEsperar(_confirmar()); });
    _listo = crearBoton(QStringLiteral("Ya los guardé"), VarianteBoton::lleno, this);
    _listo->setObjectName(QStringLiteral("botonListo"));
    _listo->setAutoDefault(false);
    connect(_listo, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    acciones->addWidget(_listo);
    pintar();
    lanzarSinEsperar(_iniciar());
}

QPixmap DialogoActivar2FA::imagenQr(const QString &base64, int ladoMinimo)
{
    // By default Qt skips characters that are not base64; with this flag they make the decoding
    // fail instead. The text is trimmed first so that a line break around it does not count as an
    // error.
    const auto bytes = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    QImage imagen;
    if (!bytes || bytes.decoded.isEmpty() || !imagen.loadFromData(bytes.decoded) || imagen.isNull())
        return {};
    const int lado = qMax(imagen.width(), imagen.height());
    // Division rounded up, so that the longer side reaches ladoMinimo. With a 57-pixel picture and
    // 200 wanted, (200 + 56) / 57 gives 4 and the side becomes 228, or 244 with both margins. A
    // 250-pixel picture gives 1 and keeps its size; the qMax keeps the factor from reaching 0 when
    // ladoMinimo is 0.
    const int factor = qMax(1, (ladoMinimo + lado - 1) / lado);
    const QImage escalada = imagen.scaled(imagen.width() * factor, imagen.height() * factor,
                                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPixmap lienzo(escalada.width() + 2 * kMargenQr, escalada.height() + 2 * kMargenQr);
    // A new QPixmap starts with undefined content, so it is filled before drawing; the fill also
    // puts white behind any transparent pixels of the picture.
    lienzo.fill(Qt::white);
    QPainter pintor(&lienzo);
    pintor.drawImage(kMargenQr, kMargenQr, escalada);
    return lienzo;
}

QCoro::Task<> DialogoActivar2FA::_iniciar()
{
    // The dialog can be destroyed while the request is pending. After the co_await, both the
    // normal path and the catch check this pointer before they touch a member.
    QPointer<DialogoActivar2FA> self(this);
    try {
        DatosActivacion2FA datos = co_await _auth.iniciar2FA();
        if (!self)
            co_return;
        _datos = std::move(datos);
        // Needs _datos already set, since the step reads the QR text and the key from it.
        _pasoEscanear = _construirPasoEscanearQR();
        // Index 0 holds the progress ring, so the step lands between the ring and the error line.
        _cuerpo->insertWidget(1, _pasoEscanear);
    } catch (...) {
        if (!self)
            co_return;
        mostrarFallaPropia(std::current_exception());
    }
    // Reached after success and after failure alike. After a failure _datos stays empty, so
    // pintar() leaves the primary button off and the dialog can only be cancelled.
    _cargando = false;
    pintar();
    // _codigo is created with the scan step, so it is still null when the request failed.
    if (_codigo)
        _codigo->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Builds the scan step from _datos, which must hold a value, and sets _codigo as a side effect;
// _confirmar() reads the code from that field.
QWidget *DialogoActivar2FA::_construirPasoEscanearQR()
{
    auto *paso = new QWidget;
    paso->setObjectName(QStringLiteral("pasoEscanear"));
    auto *col = new QVBoxLayout(paso);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(crearEtiqueta(
        QStringLiteral("1. Escanea este código con tu app autenticadora (Google Authenticator, "
                       "Microsoft Authenticator, Authy):"),
        paso));
    const QPixmap qr = imagenQr(_datos->qrCodeBase64);
    // An unreadable picture does not stop the activation: the key below is shown in both cases and
    // can be typed into the app.
    if (qr.isNull()) {
        auto *sinQr = crearTextoGris(
            QStringLiteral("No se pudo mostrar el código QR. Ingresa el código a mano."), paso);
        sinQr->setObjectName(QStringLiteral("sinQr"));
        col->addWidget(sinQr);
    } else {
        auto *imagen = new QLabel(paso);
        imagen->setObjectName(QStringLiteral("imagenQr"));
        imagen->setPixmap(qr);
        col->addWidget(imagen, 0, Qt::AlignHCenter);
    }
    col->addWidget(
        crearTextoGris(QStringLiteral("¿No puedes escanear? Ingresa este código a mano:"), paso, 12));
    auto *clave = crearEtiqueta(_datos->secretoBase32, paso);
    clave->setObjectName(QStringLiteral("clave"));
    QFont letra = fuente(tema::textoNormal, QFont::Bold);
    letra.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    clave->setFont(letra);
    // Lets the user select the key by mouse or keyboard and copy it rather than retype it.
    clave->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(clave);
    col->addWidget(crearEtiqueta(
        QStringLiteral("2. Escribe el código de 6 dígitos que te muestra la app:"), paso));
    OpcionesCampoTexto codigo;
    codigo.etiqueta = QStringLiteral("Código");
    codigo.requerido = true;
    // A hint for input methods such as on-screen keyboards, not a filter; _confirmar() only checks
    // that the trimmed text is not empty.
    codigo.teclado = Qt::ImhDigitsOnly;
    _codigo = new CampoTexto(std::move(codigo), paso);
    _codigo->setObjectName(QStringLiteral("campoCodigo"));
    col->addWidget(_codigo);
    return paso;
}

// Builds the last step from _codigosRespaldo, which must hold a value before the call.
QWidget *DialogoActivar2FA::_construirPasoCodigosRespaldo()
{
    auto *paso = new QWidget;
    paso->setObjectName(QStringLiteral("pasoCodigos"));
    auto *col = new QVBoxLayout(paso);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *advertencia = new CajaAviso(CajaAviso::Tipo::aviso, paso);
    advertencia->mostrar(QStringLiteral(
        "2FA ya está activo. Estos 8 códigos solo se muestran esta vez — guárdalos en un lugar "
        "seguro. Si pierdes tu teléfono, cualquiera de ellos te deja entrar una sola vez."));
    col->addWidget(advertencia);

    // A text view rather than a label: only a document takes a line height.
    auto *codigos = new QTextEdit(paso);
    codigos->setObjectName(QStringLiteral("codigosRespaldo"));
    codigos->setReadOnly(true);
    codigos->setAcceptRichText(false);
    codigos->setFrameShape(QFrame::NoFrame);
    // With no scroll bar, the view has to be tall enough for the whole list; the height is
    // computed below.
    codigos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    mono.setPixelSize(16);
    codigos->setFont(mono);
    darAspecto(codigos, {.fondo = QColor(colores::fondo),
                         .texto = QColor(colores::blanco),
                         .radio = 8,
                         .rellenoV = 8});
    codigos->setPlainText(_codigosRespaldo->join(QLatin1Char('\n')));
    QTextCursor cursor(codigos->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat formato;
    formato.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
    // Line height belongs to each text block, so it is merged over the whole selection, and only
    // after setPlainText() has created the blocks, one per code.
    cursor.mergeBlockFormat(formato);
    // The height of a document depends on the width it is laid out at, so the width is set before
    // size() is read. When dialogMaxWidth() gives 420, the text is laid out at 396.
    codigos->document()->setTextWidth(dialogMaxWidth(parentWidget(), 420) - 24);
    codigos->setFixedHeight(int(codigos->document()->size().height()) + 24);
    col->addWidget(codigos);
    return paso;
}

// enviar() takes a task without a result, so the codes travel through _recibidos instead of a
// return value. The parameters are taken by value so that the coroutine owns them while it is
// suspended.
QCoro::Task<> DialogoActivar2FA::_pedirCodigos(QString codigo, QString clave)
{
    _recibidos = co_await _auth.confirmar2FA(std::move(codigo), std::move(clave));
}

QCoro::Task<> DialogoActivar2FA::_confirmar()
{
    if (!_datos || !_codigo)
        co_return;
    const QString codigo = _codigo->texto().trimmed();
    if (codigo.isEmpty())
        co_return;
    const QString clave = _datos->secretoBase32;
    std::function<QCoro::Task<>()> solicitud = [this, codigo, clave] {
        return _pedirCodigos(codigo, clave);
    };
    const bool hecho = co_await enviar(std::move(solicitud));
    // False covers a failure, a request already running and a dialog that is gone, so no member
    // may be touched here. After a failure the scan step stays, with the typed code, for another
    // try.
    if (!hecho)
        co_return;
    // Filling _codigosRespaldo is what moves the dialog to its last step, and it must come before
    // the step is built. The exchange also empties _recibidos. Even an empty list counts as a
    // value here.
    _codigosRespaldo = std::exchange(_recibidos, {});
    _pasoCodigos = _construirPasoCodigosRespaldo();
    _cuerpo->insertWidget(1, _pasoCodigos);
    pintar();
}

// Also runs from inside enviar(), through the virtual call, when a request starts and when it
// ends. The steps may not exist yet, so they are checked for null.
void DialogoActivar2FA::pintar()
{
    const bool codigos = _codigosRespaldo.has_value();
    const QString titulo = codigos ? QStringLiteral("Guarda tus códigos de respaldo")
                                   : QStringLiteral("Activar verificación en dos pasos");
    setWindowTitle(titulo);
    if (_titulo)
        _titulo->setText(titulo);
    DialogoSolicitud::pintar();
    _progreso->setVisible(_cargando);
    if (_pasoEscanear)
        _pasoEscanear->setVisible(!codigos);
    if (_pasoCodigos)
        _pasoCodigos->setVisible(codigos);
    // Once the codes are shown, the second step is already active on the server, so there is
    // nothing left to cancel and only _listo closes the dialog.
    _cancelar->setVisible(!codigos);
    _primario->setVisible(!codigos);
    // Must follow the base pintar(), which also draws this button: here it additionally needs the
    // key to have arrived.
    _primario->setEnabled(_datos.has_value() && !procesando());
    _listo->setVisible(codigos);
}

} // namespace tvx
