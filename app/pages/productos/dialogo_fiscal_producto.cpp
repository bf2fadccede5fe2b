/*
 * Builds a form for a product's SAT product key, unit key and VAT exemption, and hands the values
 * back through getters without writing to the product. The constructor fills the fields from the
 * product, wires the suggestion chips to the key field and makes "Guardar" validate the form
 * before the dialog is accepted. The getters read the live widgets, so they give what is on screen
 * even after a rejection; the caller has to look at the dialog's result first.
 */
#include "pages/productos/dialogo_fiscal_producto.h"

#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Gives the error text, or nothing when the key is good. It trims before matching, just as
// claveProdServ() does, so " 123456 " passes and is later returned as "123456", while "12345" gets
// the message.
std::optional<QString> claveValida(const QString &texto)
{
    static const QRegularExpression patron(u"^[0-9]{6,8}$"_s);
    if (!patron.match(texto.trimmed()).hasMatch())
        return u"Debe tener entre 6 y 8 dígitos."_s;
    return std::nullopt;
}

} // namespace

QString DialogoFiscalProducto::textoAyuda()
{
    return u"Estos datos se usan al generar una factura, un CFDI, que incluya este producto. Si "
           "no los cambias, se usa un valor genérico que sirve para timbrar, pero no describe el "
           "producto real ante el SAT."_s;
}

DialogoFiscalProducto::DialogoFiscalProducto(const Producto &producto, const CatalogoSat &unidades,
                                             const CatalogoSat &sugeridas, QWidget *pagina)
    : QDialog(pagina)
{
    setObjectName(u"dialogoFiscalProducto"_s);
    const QString titulo = u"Configuración fiscal: %1"_s.arg(producto.nombre);
    QVBoxLayout *columna = armarDialogo(this, titulo);
    // One line, cut when long, beside the help button.
    delete findChild<QLabel *>(u"titulo"_s);
    // The new label takes over the name "titulo", which the delete above has freed, so a lookup by
    // that name finds this one.
    auto *etiquetaTitulo = new EtiquetaRecortada(titulo, this);
    etiquetaTitulo->setObjectName(u"titulo"_s);
    etiquetaTitulo->setFont(fuente(22, QFont::DemiBold));
    QHBoxLayout *fila = filaTitulo(this);
    fila->addWidget(etiquetaTitulo, 1);
    fila->addWidget(botonAyuda(textoAyuda(), u"Configuración fiscal"_s, this));

    auto *formulario = new QWidget(this);
    formulario->setFixedWidth(dialogMaxWidth(pagina, 460));
    auto *contenido = new QVBoxLayout(formulario);
    contenido->setContentsMargins(0, 0, 0, 0);
    contenido->setSpacing(12);
    columna->addWidget(formulario);

    OpcionesCampoTexto opcionesClave;
    opcionesClave.etiqueta = u"Clave de producto/servicio (SAT)"_s;
    opcionesClave.texto = producto.claveProdServ;
    opcionesClave.requerido = true;
    opcionesClave.teclado = Qt::ImhDigitsOnly;
    opcionesClave.validacionExtra = claveValida;
    _clave = new CampoTexto(std::move(opcionesClave), formulario);
    _clave->setObjectName(u"claveProdServ"_s);
    contenido->addWidget(_clave);

    // Without suggestions no chip row is made, so the form's spacing leaves no empty gap under the
    // key.
    if (!sugeridas.isEmpty()) {
        auto *chips = new QWidget(formulario);
        chips->setObjectName(u"sugerencias"_s);
        auto *flujo = new FlujoLayout(chips, 6, 6);
        for (const auto &[clave, descripcion] : sugeridas) {
            QPushButton *chip = crearChipEleccion(clave + u" · "_s + descripcion, false, chips);
            // A chip works as a plain button here: it fills the field and keeps no mark that would
            // turn false once the key is typed over.
            chip->setCheckable(false);
            // The key is copied into the lambda, since the loop variable refers into a list of the
            // caller that may be gone when the chip is clicked.
            connect(chip, &QPushButton::clicked, this,
                    [this, clave] { _clave->establecerTexto(clave); });
            flujo->addWidget(chip);
        }
        contenido->addWidget(chips);
    }

    // "H87" is always offered, so the unit sent is the one shown even when the catalogue lacks
    // it or the product's own key.
    const QString porDefecto = Producto::claveUnidadPorDefecto();
    QList<EntradaDropdown<QString>> entradas;
    bool conPorDefecto = false;
    bool conPropia = false;
    // One pass builds the entries and notes whether the default and the product's own key are
    // among them.
    for (const auto &[clave, descripcion] : unidades) {
        entradas.append({clave, clave + u" · "_s + descripcion});
        conPorDefecto = conPorDefecto || clave == porDefecto;
        conPropia = conPropia || clave == producto.claveUnidad;
    }
    if (!conPorDefecto)
        entradas.prepend({porDefecto, u"%1 · (sin descripción)"_s.arg(porDefecto)});
    // A product key that the catalogue lacks gives way to the default: with units "KGM" and "LTR"
    // and a product on "XYZ", the list opens on "H87", and saving returns "H87".
    _unidad = new CampoDropdown<QString>(conPropia ? producto.claveUnidad : porDefecto,
                                         u"Clave de unidad (SAT)"_s, true, QString(),
                                         std::move(entradas), {}, formulario);
    _unidad->setObjectName(u"claveUnidad"_s);
    contenido->addWidget(_unidad);

    _exento = new QCheckBox(u"Exento de IVA"_s, formulario);
    _exento->setObjectName(u"ivaExento"_s);
    _exento->setChecked(producto.ivaExento);
    contenido->addWidget(_exento);
    auto *nota = crearEtiqueta(u"El CFDI no desglosa IVA para este producto."_s, formulario);
    nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(nota, QColor(colores::gris));
    contenido->addWidget(nota);

    auto *acciones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    cancelar->setObjectName(u"cancelar"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press this one and discard the form.
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    acciones->addWidget(cancelar);
    _guardar = crearBoton(u"Guardar"_s, VarianteBoton::lleno, this);
    _guardar->setObjectName(u"guardar"_s);
    _guardar->setAutoDefault(false);
    // A failed validation leaves the dialog open with its contents. Only what lives under
    // `formulario` is handed to the check, so a new field has to be created inside it.
    connect(_guardar, &QPushButton::clicked, this, [this, formulario] {
        if (validarFormulario(formulario))
            accept();
    });
    acciones->addWidget(_guardar);
}

QString DialogoFiscalProducto::claveProdServ() const
{
    return _clave->texto().trimmed();
}

QString DialogoFiscalProducto::claveUnidad() const
{
    // The default stands in when the dropdown holds no value, so the caller gets a key either way.
    return _unidad->valor().value_or(Producto::claveUnidadPorDefecto());
}

bool DialogoFiscalProducto::ivaExento() const
{
    return _exento->isChecked();
}

} // namespace tvx
