#pragma once

#include "core/services/legal_service.h"

#include <QWidget>

#include <functional>

namespace tvx {

// Lays out one legal document; it does not scroll by itself.
class DocumentoLegalView : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentoLegalView(const DocumentoLegal &documento, bool sinEncabezado = false,
                                QWidget *parent = nullptr);
};

using CargadorDocumentoLegal = std::function<QCoro::Task<DocumentoLegal>()>;

// Opens a dialog over the page that loads one document and shows it; completes when it closes.
QCoro::Task<> mostrarDocumentoLegal(QWidget *pagina, CargadorDocumentoLegal cargador);

} // namespace tvx
