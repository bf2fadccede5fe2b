/*
 * Shows a company's audit log as a list of rows cut into pages. cargar() asks AuditoriaService for
 * the records, keeps them in _registros and puts _lote back to its start; _pintar() then rebuilds
 * the rows of the current page from those two. The pager's callbacks only move _lote and paint
 * again, so turning a page sends no request. Every change of _registros or _lote has to be
 * followed by _pintar(), because the widgets hold copies of the data.
 */
#include "pages/auditoria/bitacora_auditoria_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/services/auditoria_service.h"
#include "core/utils/fechas.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Builds one row: the icon at the left and, beside it, the action, its detail and a footer.
// filas() recognises a row by the object name set here, so the two must change together. The row
// starts without a parent; _pintar() adds it to the list's layout, which gives it one.
QWidget *filaRegistro(const RegistroAuditoria &registro)
{
    auto *fila = new QWidget;
    fila->setObjectName(u"filaAuditoria"_s);
    auto *horizontal = new QHBoxLayout(fila);
    horizontal->setContentsMargins(0, 8, 0, 8);
    horizontal->setSpacing(14);
    auto *imagen = new QLabel(fila);
    imagen->setObjectName(u"icono"_s);
    // A pixmap does not tell which icon it was drawn from; the property keeps the enum value
    // readable on the label.
    imagen->setProperty("icono", static_cast<int>(BitacoraAuditoriaPage::iconoDe(registro.accion)));
    imagen->setPixmap(pixmapIcono(BitacoraAuditoriaPage::iconoDe(registro.accion), 24,
                                  QColor(colores::primario), fila->devicePixelRatioF()));
    horizontal->addWidget(imagen, 0, Qt::AlignTop);

    auto *columna = new QVBoxLayout;
    columna->setSpacing(2);
    auto *etiqueta = crearEtiqueta(registro.etiquetaAccion(), fila);
    etiqueta->setObjectName(u"etiqueta"_s);
    etiqueta->setFont(fuente(tema::textoNormal, QFont::Bold));
    columna->addWidget(etiqueta);
    // A missing detail and an empty one are treated alike: no label is made, so the row has no
    // blank line.
    if (registro.detalle && !registro.detalle->isEmpty()) {
        auto *detalle = crearEtiqueta(*registro.detalle, fila);
        detalle->setObjectName(u"detalle"_s);
        colorearEtiqueta(detalle, QColor(colores::textoSecundario));
        columna->addWidget(detalle);
    }
    // Without an actor's name the footer starts with the dash, as in "— · 05/03/2024 14:30".
    auto *pie = crearEtiqueta(registro.nombreActor.value_or(u"—"_s) + u" · "_s +
                                  BitacoraAuditoriaPage::fechaCompleta(registro.creadoEn),
                              fila);
    pie->setObjectName(u"pie"_s);
    pie->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(pie, QColor(colores::gris));
    columna->addWidget(pie);
    horizontal->addLayout(columna, 1);
    return fila;
}

} // namespace

BitacoraAuditoriaPage::BitacoraAuditoriaPage(QString companyId, QWidget *parent)
    : PaginaSeccion(u"Bitácora de auditoría"_s,
                    u"Quién hizo qué y cuándo, en las acciones sensibles del negocio."_s,
                    QString(), parent),
      _companyId(std::move(companyId))
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    auto *lista = new QWidget;
    _lista = new QVBoxLayout(lista);
    _lista->setContentsMargins(0, 0, 0, 0);
    _lista->setSpacing(0);
    _tarjeta = new SectionCard(lista);
    columna->addWidget(_tarjeta);
    // The pager starts with zeros until _pintar() gives it real figures. Both callbacks keep one
    // order: move _lote, paint from it, then scroll up so that the new page is read from its first
    // row.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _lote.retroceder();
            _pintar();
            desplazarArriba(areaDesplazable());
        },
        [this] {
            _lote.avanzar();
            _pintar();
            desplazarArriba(areaDesplazable());
        });
    columna->addWidget(_paginacion);

    _estado = new EstadoCarga(contenido);
    connect(_estado, &EstadoCarga::reintentar, this, &PaginaSeccion::recargar);
    agregar(_estado, 1);
}

// The dot is part of each prefix: "venta.cancelar" gives puntoDeVenta, while "ventas" matches
// nothing and falls through to the history icon, as does any code not listed.
Icono BitacoraAuditoriaPage::iconoDe(const QString &accion)
{
    if (accion.startsWith(u"producto."))
        return Icono::etiquetaPrecio;
    if (accion.startsWith(u"venta."))
        return Icono::puntoDeVenta;
    if (accion.startsWith(u"usuario."))
        return Icono::gafete;
    if (accion.startsWith(u"2fa."))
        return Icono::usuarioVerificado;
    return Icono::historial;
}

QString BitacoraAuditoriaPage::fechaCompleta(const QDateTime &instante)
{
    // An invalid QDateTime would format as an empty string; the dash keeps the gap visible.
    if (!instante.isValid())
        return u"—"_s;
    return enZonaActiva(instante).toString(u"dd/MM/yyyy HH:mm"_s);
}

QList<QWidget *> BitacoraAuditoriaPage::filas() const
{
    QList<QWidget *> filas = widgetsDe<QWidget>(_lista);
    // The layout can also hold the "nothing recorded" label, which is not a row and is dropped
    // here by its name.
    filas.removeIf([](const QWidget *w) { return w->objectName() != u"filaAuditoria"; });
    return filas;
}

QCoro::Task<> BitacoraAuditoriaPage::cargar()
{
    AuditoriaService servicio;
    const FinCarga fin = co_await cargarEnPagina(
        this, guardia(), _estado, servicio.listarAuditoria(_companyId),
        [this](QList<RegistroAuditoria> registros) {
            // The position goes back to the start before painting, since the old one belonged to
            // the previous list, which may have been longer.
            _registros = std::move(registros);
            _lote.reiniciar();
            _pintar();
        });
    // A failure leaves _registros as it was; this repaint only brings the card's visibility in
    // line with the error state. On success the callback above has already painted.
    if (fin == FinCarga::fallida)
        _pintar();
}

void BitacoraAuditoriaPage::_pintar()
{
    const PaginaVisible<RegistroAuditoria> pagina = _lote.paginar(_registros);
    vaciarLayout(_lista);
    if (_registros.isEmpty()) {
        auto *vacio = crearEtiqueta(u"Todavía no hay ninguna acción registrada."_s);
        colorearEtiqueta(vacio, QColor(colores::gris));
        _lista->addWidget(vacio);
    }
    for (const RegistroAuditoria &registro : pagina.items)
        _lista->addWidget(filaRegistro(registro));
    _paginacion->actualizar(pagina, _registros.size());
    // A failed load shows its card in place of the list; the pager of what is held stays.
    _tarjeta->setVisible(_estado->estado() != EstadoCarga::Estado::error);
}

} // namespace tvx
