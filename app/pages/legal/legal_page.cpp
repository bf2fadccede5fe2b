#include "pages/legal/legal_page.h"

#include "core/network/api_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "pages/legal/documento_legal_view.h"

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

namespace {

// Both requests run side by side; a failure is held until both have finished.
QCoro::Task<std::optional<DocumentoLegal>> intentar(QCoro::Task<DocumentoLegal> tarea)
{
    try {
        co_return co_await std::move(tarea);
    } catch (...) {
        co_return std::nullopt;
    }
}

QWidget *documentoDesplazable(const DocumentoLegal &documento)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *marco = new QWidget;
    auto *fila = new QHBoxLayout(marco);
    fila->setContentsMargins(24, 24, 24, 24);
    auto *vista = new DocumentoLegalView(documento, false);
    vista->setMaximumWidth(760);
    fila->addWidget(vista);
    area->setWidget(marco);
    return area;
}

} // namespace

LegalPage::LegalPage(QWidget *parent)
    : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    auto *titulo = new QLabel(QStringLiteral("Privacidad y Términos"), this);
    QFont fuente = titulo->font();
    fuente.setPixelSize(20);
    fuente.setBold(true);
    titulo->setFont(fuente);
    columna->addWidget(titulo);
    auto *subtitulo = new QLabel(
        QStringLiteral("Cómo tratamos tu información y las condiciones de uso del sistema."), this);
    subtitulo->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px;"));
    columna->addWidget(subtitulo);
    _tabs = new QTabBar(this);
    _tabs->addTab(QStringLiteral("Aviso de Privacidad"));
    _tabs->addTab(QStringLiteral("Términos de Servicio"));
    columna->addWidget(_tabs);
    _contenido = new QStackedWidget(this);
    columna->addWidget(_contenido, 1);
    connect(_tabs, &QTabBar::currentChanged, this, [this] { _pintar(); });
    _pintar();
    lanzarSinEsperar(_cargar());
}

QCoro::Task<> LegalPage::_cargar()
{
    QPointer<LegalPage> self(this);
    _cargando = true;
    _error.reset();
    _pintar();
    LegalService servicio;
    auto tareaAviso = intentar(servicio.obtenerAvisoPrivacidad());
    auto tareaTerminos = intentar(servicio.obtenerTerminosServicio());
    auto aviso = co_await std::move(tareaAviso);
    auto terminos = co_await std::move(tareaTerminos);
    if (!self)
        co_return;
    if (aviso && terminos) {
        _aviso = std::move(aviso);
        _terminos = std::move(terminos);
    } else {
        _error = QStringLiteral("No se pudieron cargar los documentos legales. Intenta de nuevo.");
    }
    _cargando = false;
    _pintar();
}

void LegalPage::_pintar()
{
    while (_contenido->count() > 0) {
        QWidget *viejo = _contenido->widget(0);
        _contenido->removeWidget(viejo);
        viejo->deleteLater();
    }
    QWidget *vista = nullptr;
    if (_cargando) {
        auto *progreso = new QProgressBar;
        progreso->setRange(0, 0);
        progreso->setTextVisible(false);
        progreso->setMaximumWidth(160);
        vista = new QWidget;
        auto *centro = new QVBoxLayout(vista);
        centro->addWidget(progreso, 0, Qt::AlignCenter);
    } else if (_error) {
        vista = new QWidget;
        auto *centro = new QVBoxLayout(vista);
        centro->addStretch(1);
        auto *mensaje = new QLabel(*_error);
        mensaje->setObjectName(QStringLiteral("errorLegal"));
        mensaje->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        mensaje->setAlignment(Qt::AlignCenter);
        centro->addWidget(mensaje);
        auto *reintentar = new QPushButton(QStringLiteral("Reintentar"));
        connect(reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_cargar()); });
        centro->addWidget(reintentar, 0, Qt::AlignCenter);
        centro->addStretch(1);
    } else {
        vista = documentoDesplazable(_tabs->currentIndex() == 0 ? *_aviso : *_terminos);
    }
    _contenido->addWidget(vista);
}

} // namespace tvx
