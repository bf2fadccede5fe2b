// The shared kit, in the pieces and states that pages use.
#include "registro_render.h"

#include "core/widgets/active_company_banner.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tvx;

namespace render_kit {

namespace {

// Builds a product card from texts that are already formatted; the caller supplies the currency
// sign and the labels. The returned card has no parent, so it must be handed to a layout or
// another widget.
QWidget *tarjetaProducto(const QString &nombre, const QString &precio, const QString &stock)
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    auto *fila = new QHBoxLayout;
    auto *titulo = crearEtiqueta(nombre);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    // The stretch of 1 gives the name all the spare width and pushes the info button to the right
    // edge.
    fila->addWidget(titulo, 1);
    // The handler is empty, so a click does nothing. Top alignment keeps the button level with the
    // start of the name when the name is the taller of the two.
    fila->addWidget(botonInfo([] {}, QStringLiteral("Ver detalle")), 0, Qt::AlignTop);
    // Until this call the row has no parent, and neither do its widgets. Adding it to a layout
    // already installed on contenido makes them children of contenido.
    columna->addLayout(fila);
    auto *detalle = crearEtiqueta(precio);
    colorearEtiqueta(detalle, QColor(colores::textoSecundario));
    columna->addWidget(detalle);
    // Without the left alignment the badge would be stretched to the full width of the card.
    columna->addWidget(new EtiquetaInsignia(stock, colores::exito), 0, Qt::AlignLeft);
    return new SectionCard(contenido);
}

// Puts fields in different states into one card: failed validation, help text, hidden text, a
// chosen option, no option and several lines.
QWidget *formulario()
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(16);
    // The text is three spaces rather than empty: a required field that has characters in it but
    // no real content.
    auto *nombre = new CampoTexto(
        {.texto = QStringLiteral("   "), .etiqueta = QStringLiteral("Nombre"), .requerido = true});
    // Nobody edits or submits this form, so validation has to be run by hand for its result to be
    // drawn.
    nombre->validar();
    fila->addWidget(nombre, 1);
    fila->addWidget(new CampoTexto({.texto = QStringLiteral("7501234567890"),
                                    .etiqueta = QStringLiteral("Código de barras"),
                                    .ayuda = QStringLiteral(
                                        "Escanéalo con el lector aquí, o captúralo a mano."),
                                    .iconoInicial = Icono::buscar}),
                    1);
    columna->addLayout(fila);

    auto *fila2 = new QHBoxLayout;
    fila2->setSpacing(16);
    // Nothing is connected to this button, so the password stays hidden; it is here to show a
    // control at the end of a field.
    auto *ojo = new QToolButton;
    ojo->setIcon(icono(Icono::ojo));
    fila2->addWidget(new CampoTexto({.texto = QStringLiteral("secreto"),
                                     .etiqueta = QStringLiteral("Contraseña"),
                                     .requerido = true,
                                     .oculto = true,
                                     .iconoInicial = Icono::candado,
                                     .controlFinal = ojo}),
                     1);
    // The initial choice is given by the option's value, cajero, and not by its visible label,
    // Cajero. The two differ only in case, so take care when editing them.
    fila2->addWidget(new CampoDropdown<QString>(
                         QStringLiteral("cajero"), QStringLiteral("Rol"), true, QString(),
                         {{QStringLiteral("administrador"), QStringLiteral("Administrador")},
                          {QStringLiteral("cajero"), QStringLiteral("Cajero")},
                          {QStringLiteral("almacenista"), QStringLiteral("Almacenista")}}),
                     1);
    // nullopt means that nothing is chosen, which is different from any int value. The field is
    // required, so validating it below exercises the missing choice even though an option is
    // available.
    auto *nivel = new CampoDropdown<int>(std::nullopt, QStringLiteral("Nivel de precio"), true,
                                         QString(), {{1, QStringLiteral("Mayoreo")}});
    nivel->validar();
    fila2->addWidget(nivel, 1);
    columna->addLayout(fila2);

    // Added to the column directly instead of to a row, so the notes take the full width of the
    // form.
    columna->addWidget(new CampoTexto({.texto = QStringLiteral("Entregar por la tarde."),
                                       .etiqueta = QStringLiteral("Notas"),
                                       .lineas = 3}));
    auto *botones = new QHBoxLayout;
    // The stretch goes in before the buttons, which pushes both of them to the right.
    botones->addStretch(1);
    botones->addWidget(crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto));
    botones->addWidget(crearBoton(QStringLiteral("Guardar")));
    columna->addLayout(botones);
    return new SectionCard(contenido);
}

} // namespace

TVX_RENDER(kit_pagina)
{
    QWidget *pagina = render::columnaDePagina(ventana, 1100);
    // layout() returns the base QLayout, which is enough for addWidget. Renders that also add
    // nested rows have to cast it to QVBoxLayout.
    auto *columna = pagina->layout();
    auto *nuevo = crearBoton(QStringLiteral("Nuevo producto"));
    nuevo->setIcon(icono(Icono::agregar, QColor(colores::sobrePrimario)));
    columna->addWidget(new PageHeader(QStringLiteral("Catálogo"),
                                      QStringLiteral("Productos, precios y existencias"), nuevo));
    columna->addWidget(new ActiveCompanyBanner(QStringLiteral("Refaccionaria El Pistón")));
    columna->addWidget(formulario());
    QList<QWidget *> tarjetas;
    // The dot after %1 ends the place marker, so the decimals stay literal. With i = 1 the card
    // reads "Venta: $81.50" and "Stock: 10"; with i = 5, "Venta: $85.50" and "Stock: 50".
    for (int i = 1; i <= 5; ++i)
        tarjetas.append(tarjetaProducto(QStringLiteral("Bujía de iridio %1").arg(i),
                                        QStringLiteral("Venta: $%1.50").arg(80 + i),
                                        QStringLiteral("Stock: %1").arg(10 * i)));
    columna->addWidget(new ResponsiveCardGrid(tarjetas, 260));
    // Rows 21 to 40 of 1045 are a middle page, so both direction flags are true. The handlers are
    // empty, and the flags have to be kept consistent with the numbers by hand.
    columna->addWidget(new ControlPaginacion(21, 40, 1045, true, true, {}, {}));
    columna->addWidget(new EmptyStateCard(QStringLiteral("No hay productos que coincidan.")));
    return pagina;
}

// Repeats pieces of kit_pagina at 420 instead of 1100 wide, with a long title, to show how they
// behave when space is short.
TVX_RENDER(kit_estrecho)
{
    QWidget *pagina = render::columnaDePagina(ventana, 420);
    auto *columna = pagina->layout();
    auto *refrescar = new QToolButton;
    refrescar->setIcon(icono(Icono::refrescar));
    columna->addWidget(new PageHeader(QStringLiteral("Cuentas por cobrar con un título largo"),
                                      QStringLiteral("Saldos de los clientes con crédito"),
                                      refrescar));
    columna->addWidget(new ActiveCompanyBanner(QStringLiteral("Refaccionaria El Pistón")));
    QList<QWidget *> tarjetas;
    // The prices come out as $121.00 and $122.00, and the stock as 1 and 2.
    for (int i = 1; i <= 2; ++i)
        tarjetas.append(tarjetaProducto(QStringLiteral("Filtro de aceite %1").arg(i),
                                        QStringLiteral("Venta: $%1.00").arg(120 + i),
                                        QStringLiteral("Stock: %1").arg(i)));
    columna->addWidget(new ResponsiveCardGrid(tarjetas, 260));
    // Rows 1 to 20 of 21: there is nothing before this page and a single row after it, so only the
    // second flag is true.
    columna->addWidget(new ControlPaginacion(1, 20, 21, false, true, {}, {}));
    return pagina;
}

// Draws the button variants twice, enabled in the first row and disabled in the second, and then a
// grid of icons.
TVX_RENDER(kit_botones)
{
    QWidget *pagina = render::columnaDePagina(ventana, 760);
    // addLayout belongs to QBoxLayout, not to QLayout, hence the cast. It is unchecked, so it
    // holds only while columnaDePagina lays its page out with a QVBoxLayout.
    auto *columna = static_cast<QVBoxLayout *>(pagina->layout());
    for (const bool habilitado : {true, false}) {
        auto *fila = new QHBoxLayout;
        for (const auto variante : {VarianteBoton::lleno, VarianteBoton::tonal,
                                    VarianteBoton::contorno, VarianteBoton::texto}) {
            auto *boton = crearBoton(QStringLiteral("Guardar"), variante);
            boton->setEnabled(habilitado);
            fila->addWidget(boton);
        }
        auto *herramienta = new QToolButton;
        herramienta->setIcon(icono(Icono::editar));
        herramienta->setEnabled(habilitado);
        fila->addWidget(herramienta);
        fila->addStretch(1);
        columna->addLayout(fila);
    }
    auto *iconos = new QGridLayout;
    iconos->setSpacing(14);
    // The loop turns numbers into icons, so it needs the enumerators to run from 0 without gaps
    // and sinConexion to be the last. An icon declared after it would not be drawn until this
    // bound changes.
    for (int i = 0; i <= static_cast<int>(Icono::sinConexion); ++i) {
        auto *imagen = new QLabel;
        imagen->setPixmap(pixmapIcono(static_cast<Icono>(i), 24, QColor(colores::primario)));
        // Sixteen icons to a row: number 15 closes row 0, and number 17 lands in row 1, column 1.
        iconos->addWidget(imagen, i / 16, i % 16);
    }
    columna->addLayout(iconos);
    return pagina;
}

TVX_RENDER(kit_mensajes)
{
    QWidget *pagina = render::columnaDePagina(ventana, 640);
    auto *columna = pagina->layout();
    // Gives each message a frame of its own to be shown in, so that several can appear in one
    // picture without sharing a parent. The parameter is auto so that each call can pass a
    // different lambda.
    const auto conBarra = [&](auto mostrar) {
        auto *marco = new QWidget;
        // An empty widget has no size hint of its own, so without a fixed height the layout could
        // leave the frame no room.
        marco->setFixedHeight(96);
        // The frame joins the page before the message is created, so the message gets a parent
        // that already belongs to the page.
        columna->addWidget(marco);
        mostrar(marco);
    };
    conBarra([](QWidget *p) {
        mostrarMensaje(p,
                       QStringLiteral("No se pudo conectar con el servidor. Verifica que el "
                                      "servidor esté encendido e intenta de nuevo."),
                       TipoMensaje::error);
    });
    conBarra([](QWidget *p) {
        mostrarMensaje(p, QStringLiteral("Producto guardado."), TipoMensaje::exito);
    });
    conBarra([](QWidget *p) {
        mostrarMensaje(p, QStringLiteral("No se pudo imprimir el ticket."), TipoMensaje::aviso);
    });
    conBarra([](QWidget *p) {
        // Unlike the bars above, the notification takes a title, an icon, a colour and an explicit
        // duration of six seconds.
        mostrarNotificacion(p, QStringLiteral("Stock crítico"),
                            QStringLiteral("Bujía de iridio: quedan 2 piezas"), Icono::advertencia,
                            QColor(colores::error), std::chrono::seconds(6));
    });
    return pagina;
}

TVX_RENDER(kit_confirmar_eliminar)
{
    confirmarEliminar(ventana, QStringLiteral("Eliminar producto"), QStringLiteral("Bujía"));
    // The dialog is looked up among the window's children because the call above is not used for
    // its result. This needs confirmarEliminar to return while the dialog is still open, and no
    // other QDialog to come first under the window.
    return ventana->findChild<QDialog *>();
}

TVX_RENDER(kit_info_detalle)
{
    // The newline puts the two components on separate lines of a single label, which is then
    // passed as an extra section.
    auto *componentes = crearEtiqueta(QStringLiteral("2 × Bujía de iridio\n1 × Cable de bujía"));
    // The Marca value is only spaces, to cover a detail with no real content among filled ones;
    // the long title and description exercise wide text.
    return mostrarInfoDetalle(
        ventana,
        {{QStringLiteral("SKU"), QStringLiteral("BUJ-001")},
         {QStringLiteral("Marca"), QStringLiteral("   ")},
         {QStringLiteral("Precio de venta"), QStringLiteral("$89.50")},
         {QStringLiteral("Descripción"),
          QStringLiteral("Bujía de iridio para motores de cuatro cilindros, larga duración.")}},
        Icono::caja, QStringLiteral("Kit de afinación para sedán compacto con nombre largo"),
        {.subtitulo = QStringLiteral("Producto"),
         .extra = {seccionInfo(QStringLiteral("Componentes del kit"), componentes)}});
}

// Plain Qt controls under the theme, as pages use them directly.
TVX_RENDER(kit_controles)
{
    QWidget *pagina = render::columnaDePagina(ventana, 900);
    auto *columna = pagina->layout();
    auto *pestanas = new QTabWidget;
    // The 4 and the 3 must match the loop below and the three header labels.
    auto *tabla = new QTableWidget(4, 3);
    tabla->setHorizontalHeaderLabels(
        {QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("Total")});
    tabla->setAlternatingRowColors(true);
    // Quantity and total are derived from the row number: row 0 holds "Balata 1", 2 and $150.00,
    // and row 3 holds "Balata 4", 5 and $600.00. The table takes ownership of each item.
    for (int fila = 0; fila < 4; ++fila) {
        tabla->setItem(fila, 0, new QTableWidgetItem(QStringLiteral("Balata %1").arg(fila + 1)));
        tabla->setItem(fila, 1, new QTableWidgetItem(QString::number(fila + 2)));
        tabla->setItem(fila, 2,
                       new QTableWidgetItem(QStringLiteral("$%1.00").arg(150 * (fila + 1))));
    }
    // Selects the second row, so the selection colour can be seen next to both plain and alternate
    // rows.
    tabla->selectRow(1);
    // Stretching the last column avoids an empty strip to the right of the table.
    tabla->horizontalHeader()->setStretchLastSection(true);
    tabla->setMinimumHeight(200);
    pestanas->addTab(tabla, QStringLiteral("Cuentas"));
    pestanas->addTab(new QWidget, QStringLiteral("Resumen"));
    columna->addWidget(new SectionCard(pestanas));

    auto *fila = new QHBoxLayout;
    auto *casilla = new QCheckBox(QStringLiteral("Venta a crédito"));
    casilla->setChecked(true);
    fila->addWidget(casilla);
    fila->addWidget(new QCheckBox(QStringLiteral("Facturar")));
    // Radio buttons with the same parent exclude each other. Both end up under the page once their
    // row is added to it, so checking this one leaves Tarjeta unchecked.
    auto *radio = new QRadioButton(QStringLiteral("Efectivo"));
    radio->setChecked(true);
    fila->addWidget(radio);
    fila->addWidget(new QRadioButton(QStringLiteral("Tarjeta")));
    auto *cantidad = new QSpinBox;
    cantidad->setValue(3);
    fila->addWidget(cantidad);
    // A fixed date keeps the picture the same whatever day it is drawn.
    auto *fecha = new QDateEdit(QDate(2025, 3, 14));
    fecha->setCalendarPopup(true);
    fila->addWidget(fecha);
    auto *busqueda = new QLineEdit;
    busqueda->setPlaceholderText(QStringLiteral("Buscar cliente"));
    busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    fila->addWidget(busqueda, 1);
    static_cast<QVBoxLayout *>(columna)->addLayout(fila);
    auto *progreso = new QProgressBar;
    // A range from 0 to 0 makes Qt draw the bar as busy, with no percentage.
    progreso->setRange(0, 0);
    columna->addWidget(progreso);
    return pagina;
}

} // namespace render_kit
