/*
 * Shows the two legal documents in tabs and, once the user ticks the box and the acceptance goes
 * through, hands the updated user to _onAceptado. _cargar() and _confirmar() change the flags and
 * call _pintar(), which derives the whole screen from them: a busy bar, an error with a retry
 * button, or the document of the current tab. The tabs and the acceptance panel are visible only
 * when both documents are loaded and no error is pending.
 */
#include "pages/legal/aceptar_legal_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/desenlace.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/tema.h"
#include "pages/legal/documento_legal_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tvx {

AceptarLegalPage::AceptarLegalPage(AlAceptar onAceptado, QWidget *parent)
    : QWidget(parent)
    , _onAceptado(std::move(onAceptado))
{
    setObjectName(QStringLiteral("AceptarLegalPage"));
    auto *columna = new QVBoxLayout(this);
    auto *titulo = crearEtiqueta(QStringLiteral("Actualizamos nuestro Aviso de Privacidad"), this);
    const QFont letraTitulo = fuente(tema::textoGrande, QFont::ExtraBold);
    titulo->setFont(letraTitulo);
    // Room for two lines of the title in its own font, plus 4 pixels.
    titulo->setMaximumHeight(QFontMetrics(letraTitulo).lineSpacing() * 2 + 4);
    columna->addWidget(titulo);
    auto *subtitulo = crearEtiqueta(QStringLiteral("Revísalo antes de continuar — es rápido, y "
                                                   "necesitamos tu aceptación para seguir dándote "
                                                   "servicio."),
                                    this);
    subtitulo->setFont(fuente(tema::textoPequeno));
    colorearTexto(subtitulo, QColor::fromRgba(colores::gris));
    columna->addWidget(subtitulo);
    _tabs = new QTabBar(this);
    _tabs->addTab(QStringLiteral("Aviso de Privacidad"));
    _tabs->addTab(QStringLiteral("Términos de Servicio"));
    columna->addWidget(_tabs);
    _centro = new QStackedWidget(this);
    columna->addWidget(_centro, 1);

    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("panelAceptacion"));
    auto *panel = new QVBoxLayout(_panel);
    auto *divisor = new QFrame(_panel);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setFrameShadow(QFrame::Plain);
    colorearTexto(divisor, QColor::fromRgba(colores::contornoSuave));
    panel->addWidget(divisor);
    _casilla = new QCheckBox(
        QStringLiteral("He leído y acepto el Aviso de Privacidad y los Términos de Servicio"), _panel);
    // _aceptado mirrors the box. The panel is built once and merely hidden, so the tick survives
    // tab changes, errors and reloads.
    connect(_casilla, &QCheckBox::toggled, this, [this](bool marcado) {
        _aceptado = marcado;
        _pintar();
    });
    panel->addWidget(_casilla);
    _botonAceptar = new QPushButton(QStringLiteral("Aceptar y continuar"), _panel);
    _botonAceptar->setObjectName(QStringLiteral("botonAceptar"));
    connect(_botonAceptar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_confirmar()); });
    panel->addWidget(_botonAceptar);
    columna->addWidget(_panel);
    // Connected after the tabs were added, because adding the first one already emits
    // currentChanged and _pintar() needs the panel and the button to exist.
    connect(_tabs, &QTabBar::currentChanged, this, [this] { _pintar(); });
    _pintar();
    lanzarSinEsperar(_cargar());
}

QCoro::Task<> AceptarLegalPage::_cargar()
{
    QPointer<AceptarLegalPage> self(this);
    _cargando = true;
    _error.reset();
    _sinDesenlace = false;
    _pintar();
    // Both requests are started before either is awaited, so they overlap. capturar turns a
    // failure into a field of the result, so a failed first document does not skip the wait for
    // the second.
    auto tareaAviso = capturar(_legal.obtenerAvisoPrivacidad());
    auto tareaTerminos = capturar(_legal.obtenerTerminosServicio());
    Resultado<DocumentoLegal> aviso = co_await std::move(tareaAviso);
    Resultado<DocumentoLegal> terminos = co_await std::move(tareaTerminos);
    if (!self)
        co_return;
    // Both documents are stored or neither is. If both requests fail, the message comes from the
    // privacy notice's failure.
    if (!aviso.falla && !terminos.falla) {
        _aviso = std::move(aviso.valor);
        _terminos = std::move(terminos.valor);
    } else {
        _error = mensajeDeError(aviso.falla ? aviso.falla : terminos.falla);
    }
    _cargando = false;
    _pintar();
}

QCoro::Task<> AceptarLegalPage::_confirmar()
{
    QPointer<AceptarLegalPage> self(this);
    // Ignores a second call while an acceptance is on its way, and one made without the box
    // ticked.
    if (_enviando || !_aceptado)
        co_return;
    _enviando = true;
    _error.reset();
    _sinDesenlace = false;
    _pintar();
    std::optional<UsuarioActual> usuario;
    std::exception_ptr falla;
    try {
        usuario = co_await _auth.aceptarLegal();
    } catch (...) {
        falla = std::current_exception();
    }
    // Also built after a success, with a null falla; the user returned by the call then settles
    // the outcome and the check below is skipped.
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (!usuario && (resultado.hecha() || resultado.desconocida())) {
        // Taken but unreadable, or not known: the account says whether it still asks.
        try {
            UsuarioActual perfil = co_await _auth.obtenerPerfil();
            // The profile can only turn the outcome into a success. If it still asks for
            // acceptance, or can't be read, usuario stays empty and the error of the first call is
            // shown.
            if (!perfil.requiereReAceptarLegal)
                usuario = std::move(perfil);
        } catch (...) {
            reportarSalvoConexion(std::current_exception());
        }
    }
    if (!self)
        co_return;
    if (usuario) {
        if (_onAceptado)
            _onAceptado(*usuario);
        // The callback may lead to this page being destroyed, so the pointer is tested again
        // before _enviando is written.
        if (!self)
            co_return;
    } else {
        // A result without a message falls back to the general text. An unknown outcome is
        // remembered apart because _pintar() gives it the warning colour instead of grey.
        _error = resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje;
        _sinDesenlace = resultado.desconocida();
    }
    _enviando = false;
    _pintar();
}

void AceptarLegalPage::_pintar()
{
    // An error from _confirmar() hides the documents as well. Reintentar then runs _cargar(),
    // which clears the error and fetches them again; the box is still ticked, so the user can
    // press accept once more.
    const bool listos = !_cargando && !_error && _aviso && _terminos;
    _tabs->setVisible(listos);
    _panel->setVisible(listos);
    // The panel gets at most 45% of the page height: 800 pixels give 360. A result of 0 means no
    // limit, since a maximum of 0 would leave the panel invisible.
    _panel->setMaximumHeight(int(height() * 0.45) > 0 ? int(height() * 0.45) : QWIDGETSIZE_MAX);
    _botonAceptar->setEnabled(_aceptado && !_enviando);
    _botonAceptar->setText(_enviando ? QStringLiteral("…") : QStringLiteral("Aceptar y continuar"));

    while (_centro->count() > 0) {
        QWidget *viejo = _centro->widget(0);
        _centro->removeWidget(viejo);
        // Deletion is deferred because this can run inside the clicked signal of the old view's
        // own Reintentar button.
        viejo->deleteLater();
    }
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    if (_cargando) {
        auto *progreso = new QProgressBar(vista);
        // An empty range makes the bar a busy indicator without a percentage.
        progreso->setRange(0, 0);
        progreso->setTextVisible(false);
        progreso->setMaximumWidth(160);
        col->addWidget(progreso, 0, Qt::AlignCenter);
    } else if (_error) {
        col->addStretch(1);
        auto *mensaje = crearEtiqueta(*_error, vista);
        mensaje->setObjectName(QStringLiteral("errorAceptarLegal"));
        colorearTexto(mensaje, QColor::fromRgba(_sinDesenlace ? colores::aviso : colores::gris));
        mensaje->setAlignment(Qt::AlignCenter);
        col->addWidget(mensaje);
        auto *reintentar = new QPushButton(QStringLiteral("Reintentar"), vista);
        reintentar->setObjectName(QStringLiteral("botonReintentar"));
        connect(reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_cargar()); });
        col->addWidget(reintentar, 0, Qt::AlignCenter);
        col->addStretch(1);
    } else if (listos) {
        auto *area = new QScrollArea(vista);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // Index 0 is the privacy notice, following the order in which the tabs were added. The
        // document's own heading is left out, as the page has a title and the tab names the
        // document.
        auto *documento =
            new DocumentoLegalView(_tabs->currentIndex() == 0 ? *_aviso : *_terminos, true);
        documento->setContentsMargins(24, 0, 24, 0);
        area->setWidget(documento);
        col->addWidget(area);
    }
    _centro->addWidget(vista);
}

} // namespace tvx
