#include "pages/legal/legal_page.h"

#include "core/network/reporte_errores.h"
#include "core/widgets/documento_legal_view.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/utilidades_layout.h"

#include <QHBoxLayout>
#include <QPointer>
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
        reportarSalvoConexion(std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace

LegalPage::LegalPage(QWidget *parent)
    : PaginaSeccion(QStringLiteral("Privacidad y Términos"),
                    QStringLiteral("Cómo tratamos tu información y las condiciones de uso del "
                                   "sistema."),
                    QString(), parent)
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    _tabs = new QTabBar(contenido);
    _tabs->addTab(QStringLiteral("Aviso de Privacidad"));
    _tabs->addTab(QStringLiteral("Términos de Servicio"));
    columna->addWidget(_tabs);
    auto *marco = new QWidget(contenido);
    auto *centrado = new QHBoxLayout(marco);
    centrado->setContentsMargins(0, 8, 0, 0);
    auto *documento = new QWidget(marco);
    documento->setMaximumWidth(760);
    _documento = new QVBoxLayout(documento);
    _documento->setContentsMargins(0, 0, 0, 0);
    centrado->addWidget(documento);
    columna->addWidget(marco);
    connect(_tabs, &QTabBar::currentChanged, this, [this] { _pintarDocumento(); });

    _estado = new EstadoCarga(contenido);
    connect(_estado, &EstadoCarga::reintentar, this, &PaginaSeccion::recargar);
    agregar(_estado);
}

QCoro::Task<> LegalPage::cargar()
{
    QPointer<LegalPage> self(this);
    const int numero = guardia().iniciar();
    _estado->mostrarCargando();
    LegalService servicio;
    auto tareaAviso = intentar(servicio.obtenerAvisoPrivacidad());
    auto tareaTerminos = intentar(servicio.obtenerTerminosServicio());
    auto aviso = co_await std::move(tareaAviso);
    auto terminos = co_await std::move(tareaTerminos);
    if (!self || !guardia().terminar(numero))
        co_return;
    if (aviso && terminos) {
        _aviso = std::move(aviso);
        _terminos = std::move(terminos);
        _pintarDocumento();
        _estado->mostrarContenido();
    } else {
        _estado->mostrarError(
            QStringLiteral("No se pudieron cargar los documentos legales. Intenta de nuevo."));
    }
}

void LegalPage::_pintarDocumento()
{
    vaciarLayout(_documento);
    const std::optional<DocumentoLegal> &documento = _tabs->currentIndex() == 0 ? _aviso : _terminos;
    if (documento)
        _documento->addWidget(new DocumentoLegalView(*documento, false));
}

} // namespace tvx
