/*
 * Shows the privacy notice and the terms in two tabs of a section page. cargar() requests both and
 * keeps them only if both arrived, and _pintarDocumento() builds the view for the current tab.
 * Changing tabs redraws from the stored documents without a new request, while the retry signal of
 * _estado reloads the page.
 */
#include "pages/legal/legal_page.h"

#include "core/network/reporte_errores.h"
#include "core/utils/desenlace.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/legal/documento_legal_view.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace tvx {

namespace {

// What pedirAmbos() brings back; cargar() takes an empty member as a document that could not be
// loaded.
struct DocumentosLegales
{
    std::optional<DocumentoLegal> aviso;
    std::optional<DocumentoLegal> terminos;
};

// Both requests run side by side; each failure is reported and the page says one thing for
// either.
QCoro::Task<DocumentosLegales> pedirAmbos()
{
    // The service lives in this coroutine's frame, so it outlasts both requests, which are awaited
    // before the end.
    LegalService servicio;
    auto tareaAviso = capturar(servicio.obtenerAvisoPrivacidad());
    auto tareaTerminos = capturar(servicio.obtenerTerminosServicio());
    // Failures arrive inside the results and not as exceptions, so both answers are always awaited
    // and both failures can be reported.
    Resultado<DocumentoLegal> aviso = co_await std::move(tareaAviso);
    Resultado<DocumentoLegal> terminos = co_await std::move(tareaTerminos);
    for (const std::exception_ptr &falla : {aviso.falla, terminos.falla})
        if (falla)
            reportarSalvoConexion(falla);
    co_return DocumentosLegales{std::move(aviso.valor), std::move(terminos.valor)};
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
    // Keeps the lines of text readable on a wide window by limiting the column to 760 pixels.
    documento->setMaximumWidth(760);
    _documento = new QVBoxLayout(documento);
    _documento->setContentsMargins(0, 0, 0, 0);
    centrado->addWidget(documento);
    columna->addWidget(marco);
    // The slot empties and fills _documento, so that layout has to exist before a tab change can
    // reach it.
    connect(_tabs, &QTabBar::currentChanged, this, [this] { _pintarDocumento(); });

    _estado = new EstadoCarga(contenido);
    connect(_estado, &EstadoCarga::reintentar, this, &PaginaSeccion::recargar);
    agregar(_estado);
}

QCoro::Task<> LegalPage::cargar()
{
    co_await cargarEnPagina(this, guardia(), _estado, pedirAmbos(), [this](DocumentosLegales d) {
        // One missing document counts as a failure of the whole load. Returning here leaves the
        // documents of an earlier load untouched.
        if (!d.aviso || !d.terminos) {
            _estado->mostrarError(
                QStringLiteral("No se pudieron cargar los documentos legales. Intenta de nuevo."));
            return;
        }
        _aviso = std::move(d.aviso);
        _terminos = std::move(d.terminos);
        _pintarDocumento();
    });
}

void LegalPage::_pintarDocumento()
{
    // The previous view is removed first, so only one document is in the column. Before the first
    // successful load both are empty and nothing is added.
    vaciarLayout(_documento);
    const std::optional<DocumentoLegal> &documento = _tabs->currentIndex() == 0 ? _aviso : _terminos;
    if (documento)
        _documento->addWidget(new DocumentoLegalView(*documento, false));
}

} // namespace tvx
