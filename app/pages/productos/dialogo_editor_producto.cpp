/*
 * Builds the product form, fills it from a stored product or leaves it blank, and turns what was
 * typed into a create or an update request on save. The constructor first prepares the shared kit
 * candidates, then the fixed fields, then three sections whose rows are small cards. The fixed
 * fields sit in one list and are read back by position, so the order in which they are created
 * must match the positions used when saving. Row cards convert to and from the model; saving keeps
 * those that convert, counts the half-filled ones and passes over blank ones. A card is removed
 * through a callback to the dialog, which takes it off its list before disposing of it.
 */
#include "pages/productos/dialogo_editor_producto.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/services/producto_service.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Shared by the price and stock validators, so unreadable numbers and negative ones get the same
// wording in those fields.
const QString kInvalido = u"Escribe un número válido."_s;
const QString kNegativo = u"No puede ser negativo."_s;

// An optional sign and digits that fit 64 bits.
std::optional<qint64> enteroTecleado(const QString &texto)
{
    // Anchored at both ends, so the whole text must be one integer: "-3" and "+7" match, while
    // "2.5", "1,000" and an empty text do not.
    static const QRegularExpression patron(u"^[+-]?[0-9]+$"_s);
    const QString limpio = texto.trimmed();
    if (!patron.match(limpio).hasMatch())
        return std::nullopt;
    // The pattern does not limit the length, so the conversion catches overflow:
    // "9223372036854775807" is returned, and one more than that matches the pattern but gives no
    // value.
    bool valido = false;
    const qint64 numero = limpio.toLongLong(&valido);
    return valido ? std::optional(numero) : std::nullopt;
}

// Turns a blank or all-space text into no value, so that an optional field left empty is saved as
// absent and not as an empty string. Other text comes back without its outer spaces.
std::optional<QString> textoOpcional(const QString &texto)
{
    const QString limpio = texto.trimmed();
    return limpio.isEmpty() ? std::nullopt : std::optional(limpio);
}

// True when at least one of the fields holds more than spaces. Rows use it to tell a half-filled
// row from one that was added and never touched.
bool conDatos(std::initializer_list<const CampoTexto *> campos)
{
    return std::any_of(campos.begin(), campos.end(),
                       [](const CampoTexto *c) { return !c->texto().trimmed().isEmpty(); });
}

// Makes one input of a row. The object name identifies the field inside its row only: different
// rows, and even the fixed form fields, reuse names such as "marca".
CampoTexto *campoFila(const QString &nombre, const QString &etiqueta, const QString &texto,
                      bool numerico, QWidget *padre)
{
    OpcionesCampoTexto opciones;
    opciones.etiqueta = etiqueta;
    opciones.texto = texto;
    // This is an input-method hint and not a check, so the numeric fields of a row are still
    // parsed with enteroTecleado when the row is converted.
    if (numerico)
        opciones.teclado = Qt::ImhDigitsOnly;
    auto *campo = new CampoTexto(std::move(opciones), padre);
    campo->setObjectName(nombre);
    return campo;
}

// The rounded grey box that stands in a section without rows.
class PistaDialogo : public QWidget
{
public:
    explicit PistaDialogo(const QString &texto, QWidget *padre = nullptr) : QWidget(padre)
    {
        setObjectName(u"pistaVacia"_s);
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(14, 12, 14, 12);
        auto *etiqueta = crearEtiqueta(texto, this);
        colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
        fila->addWidget(etiqueta);
    }

protected:
    // The background is drawn by hand, and the label, being a child widget, is painted on top of
    // it. The fill is 14% opaque, so the colour behind the box shows through.
    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        QPainterPath camino;
        camino.addRoundedRect(QRectF(rect()), 12, 12);
        pintor.fillPath(camino, colorConOpacidad(colores::gris, 0.14));
    }
};

// A row's card; its delete icon hands the row back to the dialog, which drops it at once.
class FilaFormulario : public QFrame
{
public:
    using Quitar = std::function<void(QWidget *)>;

    // The card starts without a parent. It gets one when the dialog adds it to a section's layout,
    // and from then on it is destroyed together with that section unless it is removed earlier.
    FilaFormulario(const QString &nombre, Quitar quitar) : _quitar(std::move(quitar))
    {
        setObjectName(nombre);
        marcarComoTarjeta(this);
        _columna = new QVBoxLayout(this);
        _columna->setContentsMargins(14, 12, 14, 12);
        _columna->setSpacing(8);
    }

    // Drops the row and its inputs.
    void dispose()
    {
        // Hiding takes the card out of view and out of the layout's space at once. Deletion has to
        // wait for the event loop because this runs inside the clicked signal of a button that is
        // the card's own child; deleting here would destroy the sender while it is still emitting.
        hide();
        deleteLater();
    }

protected:
    QToolButton *botonQuitar()
    {
        auto *boton = new QToolButton(this);
        boton->setObjectName(u"quitarFila"_s);
        boton->setToolTip(u"Eliminar"_s);
        boton->setIcon(icono(Icono::eliminar, QColor(colores::acentoRojo)));
        boton->setIconSize(QSize(20, 20));
        boton->setAutoRaise(true);
        boton->setCursor(Qt::PointingHandCursor);
        // The card only reports itself and does not touch the dialog's lists. The callback
        // receives a plain QWidget pointer, which the dialog casts back, so nothing but a
        // FilaFormulario may be passed through it.
        connect(boton, &QToolButton::clicked, this, [this] { _quitar(this); });
        return boton;
    }

    // Appends a new horizontal line to the card and returns it for the caller to fill. Lines
    // appear in the order of the calls. The column is already installed on the card, so widgets
    // added to the line become the card's children.
    QHBoxLayout *linea()
    {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(10);
        _columna->addLayout(fila);
        return fila;
    }

private:
    QVBoxLayout *_columna;
    Quitar _quitar;
};

// "Componente": the dialog's one list of candidates as the choice's model.
class CampoComponente : public CampoDropdownBase
{
public:
    // The base is built with no entries and no selection, and its combo is then pointed at the
    // shared model. This way many rows can show a large catalogue without each holding its own
    // copy of the texts.
    CampoComponente(const CandidatosKit &candidatos, const QString &idInicial, QWidget *padre)
        : CampoDropdownBase(u"Componente"_s, false, QString(), {}, -1, padre),
          _candidatos(candidatos), _id(idInicial)
    {
        setObjectName(u"componente"_s);
        // With one size for every entry the list is not measured item by item on each row.
        if (auto *vista = qobject_cast<QListView *>(combo()->view()))
            vista->setUniformItemSizes(true);
        combo()->setModel(candidatos.modelo);
        // Done after the model is set, because an index means nothing until the list is in place.
        // An empty id and an id that is not among the candidates both select -1, but in the second
        // case _id still holds the stored value.
        seleccionar(idInicial.isEmpty() ? -1 : candidatos.indiceDe(idInicial));
    }

    // A stored component that is not among the candidates keeps its id.
    QString idElegido() const { return _id; }

protected:
    void alElegir(int indice) override
    {
        // An index of -1 or one past the end leaves the id as it was, so clearing the visual
        // selection does not lose a stored component.
        if (indice >= 0 && indice < _candidatos.ids.size())
            _id = _candidatos.ids.at(indice);
    }

private:
    // Held by reference: the candidates must outlive the field, and their ids must stay in step
    // with the model's rows, since a chosen row number is looked up directly in ids.
    const CandidatosKit &_candidatos;
    QString _id;
};

} // namespace

// One vehicle range as an editable card. It is declared outside the unnamed namespace because the
// header forward-declares it for the dialog's list of rows.
class CompatibilidadFormData : public FilaFormulario
{
public:
    CompatibilidadFormData(Quitar quitar, const QString &anioDesde = {},
                           const QString &anioHasta = {}, const QString &marca = {},
                           const QString &modelo = {}, const QString &motor = {})
        : FilaFormulario(u"filaCompatibilidad"_s, std::move(quitar))
    {
        QHBoxLayout *primera = linea();
        _desde = campoFila(u"anioDesde"_s, u"Año desde"_s, anioDesde, true, this);
        _hasta = campoFila(u"anioHasta"_s, u"Año hasta"_s, anioHasta, true, this);
        primera->addWidget(_desde, 1);
        primera->addWidget(_hasta, 1);
        primera->addWidget(botonQuitar(), 0, Qt::AlignTop);
        QHBoxLayout *segunda = linea();
        _marca = campoFila(u"marca"_s, u"Marca"_s, marca, false, this);
        _modelo = campoFila(u"modelo"_s, u"Modelo"_s, modelo, false, this);
        _motor = campoFila(u"motor"_s, u"Motor"_s, motor, false, this);
        segunda->addWidget(_marca, 1);
        segunda->addWidget(_modelo, 1);
        segunda->addWidget(_motor, 1);
    }

    static CompatibilidadFormData *fromModel(const CompatibilidadVehiculo &c, Quitar quitar)
    {
        return new CompatibilidadFormData(std::move(quitar), QString::number(c.anioDesde),
                                          QString::number(c.anioHasta), c.marca, c.modelo,
                                          c.motor.value_or(QString()));
    }

    // Gives a value only when both years parse as integers and brand and model are not blank; the
    // engine may be missing. For example, "2010", "2015", a brand and a model convert, but the
    // same row with "201x" as its first year gives no value.
    std::optional<CompatibilidadVehiculo> toModel() const
    {
        const auto desde = enteroTecleado(_desde->texto());
        const auto hasta = enteroTecleado(_hasta->texto());
        const QString marca = _marca->texto().trimmed();
        const QString modelo = _modelo->texto().trimmed();
        if (!desde || !hasta || marca.isEmpty() || modelo.isEmpty())
            return std::nullopt;
        return CompatibilidadVehiculo{*desde, *hasta, marca, modelo,
                                      textoOpcional(_motor->texto())};
    }

    // Looks at the raw text and not at its validity, so a row holding just an unreadable year
    // counts as having data and is reported as omitted when saving.
    bool hasData() const { return conDatos({_desde, _hasta, _marca, _modelo, _motor}); }

private:
    CampoTexto *_desde;
    CampoTexto *_hasta;
    CampoTexto *_marca;
    CampoTexto *_modelo;
    CampoTexto *_motor;
};

// One equivalent part number as a card. It follows the same contract as the vehicle row: toModel
// gives a value only for a complete row, and hasData tells incomplete from untouched.
class EquivalenciaFormData : public FilaFormulario
{
public:
    EquivalenciaFormData(Quitar quitar, const QString &tipo = {}, const QString &numeroParte = {},
                         const QString &marca = {})
        : FilaFormulario(u"filaEquivalencia"_s, std::move(quitar))
    {
        QHBoxLayout *primera = linea();
        _tipo = campoFila(u"tipo"_s, u"Tipo (OEM / Aftermarket)"_s, tipo, false, this);
        _numero = campoFila(u"numeroParte"_s, u"Número de parte"_s, numeroParte, false, this);
        primera->addWidget(_tipo, 1);
        primera->addWidget(_numero, 1);
        primera->addWidget(botonQuitar(), 0, Qt::AlignTop);
        _marca = campoFila(u"marca"_s, u"Marca"_s, marca, false, this);
        linea()->addWidget(_marca);
    }

    static EquivalenciaFormData *fromModel(const EquivalenciaProducto &e, Quitar quitar)
    {
        return new EquivalenciaFormData(std::move(quitar), e.tipo, e.numeroParte,
                                        e.marca.value_or(QString()));
    }

    // Type and number are both needed, and a blank brand becomes no value. The type is free text
    // here and is not compared with the two kinds its label mentions.
    std::optional<EquivalenciaProducto> toModel() const
    {
        const QString tipo = _tipo->texto().trimmed();
        const QString numero = _numero->texto().trimmed();
        if (tipo.isEmpty() || numero.isEmpty())
            return std::nullopt;
        return EquivalenciaProducto{tipo, numero, textoOpcional(_marca->texto())};
    }

    bool hasData() const { return conDatos({_tipo, _numero, _marca}); }

private:
    CampoTexto *_tipo;
    CampoTexto *_numero;
    CampoTexto *_marca;
};

// One kit component as a card: a product chosen from the shared candidates and a whole quantity.
// The component is tracked by id, so it does not depend on the text shown in the list.
class KitComponenteFormData : public FilaFormulario
{
public:
    KitComponenteFormData(Quitar quitar, const CandidatosKit &candidatos,
                          const QString &initialSelectedProductId = {},
                          const QString &cantidad = {})
        : FilaFormulario(u"filaKit"_s, std::move(quitar))
    {
        QHBoxLayout *fila = linea();
        _componente = new CampoComponente(candidatos, initialSelectedProductId, this);
        _cantidad = campoFila(u"cantidad"_s, u"Cantidad"_s, cantidad, true, this);
        _cantidad->setMaximumWidth(120);
        fila->addWidget(_componente, 3);
        fila->addWidget(_cantidad, 1);
        fila->addWidget(botonQuitar(), 0, Qt::AlignTop);
    }

    static KitComponenteFormData *fromModel(const ComponenteKit &c, const CandidatosKit &candidatos,
                                            Quitar quitar)
    {
        return new KitComponenteFormData(std::move(quitar), candidatos, c.idProducto,
                                         QString::number(c.cantidad));
    }

    // Needs a component and a quantity above zero. A quantity of "2" converts, while "0", "-1",
    // "1.5" and a blank one give no value even when a component is chosen.
    std::optional<ComponenteKit> toModel() const
    {
        const QString id = _componente->idElegido().trimmed();
        const auto cantidad = enteroTecleado(_cantidad->texto());
        if (id.isEmpty() || !cantidad || *cantidad <= 0)
            return std::nullopt;
        return ComponenteKit{id, *cantidad};
    }

    // A chosen component is enough to count as data, so picking a product and leaving the quantity
    // blank makes the row an omitted one and not an untouched one.
    bool hasData() const
    {
        return !_componente->idElegido().trimmed().isEmpty() ||
               !_cantidad->texto().trimmed().isEmpty();
    }

private:
    CampoComponente *_componente;
    CampoTexto *_cantidad;
};

// The required fields and the price limits described here are enforced by the constructor's field
// options and validators, so a change to one has to be carried over to the other.
QString DialogoEditorProducto::textoAyuda()
{
    return u"Aquí registras o editas un producto de tu catálogo.\n\n"
           "Solo el Nombre, el Precio de compra, el Precio de venta y el Stock actual son "
           "obligatorios. Todo lo demás puedes dejarlo vacío y completarlo después.\n\n"
           "• El nombre es cómo vas a identificar el producto en el sistema.\n"
           "• El SKU es un código corto que tú mismo defines para identificarlo internamente.\n"
           "• El número de parte OEM es el número de parte original del fabricante del "
           "vehículo.\n"
           "• El código de barras se puede escanear con el lector, o capturar a mano si el "
           "producto ya trae uno impreso.\n"
           "• La marca y la categoría te sirven para filtrar y organizar tu catálogo.\n"
           "• El pasillo, el anaquel y el nivel son la ubicación física en tu almacén, útil para "
           "encontrarlo rápido.\n"
           "• El precio de compra es lo que a ti te cuesta, y no puede ser negativo.\n"
           "• El precio de venta es lo que le cobras al cliente, y debe ser mayor a cero.\n"
           "• El stock actual es cuántas piezas tienes ahora mismo.\n"
           "• Activa Es kit si este producto en realidad agrupa varias piezas que vendes juntas, "
           "y al activarlo aparece la sección Componentes de kit, más abajo.\n"
           "• Las observaciones son cualquier nota adicional que te sea útil.\n\n"
           "Más abajo encontrarás las secciones Compatibilidades, Equivalencias y Componentes de "
           "kit, cada una con su propio botón de ayuda."_s;
}

// The promise that a half-filled row is left out without blocking the save rests on the row's
// toModel returning no value and on _guardar skipping such rows. The fields listed as needed are
// the ones toModel demands.
QString DialogoEditorProducto::textoAyudaCompatibilidades()
{
    return u"Indica a qué vehículos le queda esta pieza, para que la búsqueda por año, marca y "
           "modelo del inventario la encuentre.\n\n"
           "Esta sección es opcional, y si no agregas ninguna fila, el producto se guarda igual."
           "\n\n"
           "Si tocas Agregar, esa fila necesita estos campos para poder guardarse.\n"
           "• El año desde y el año hasta son el rango de años del vehículo compatible.\n"
           "• La marca y el modelo son del vehículo compatible.\n"
           "• El motor es opcional dentro de la fila, por si aplica solo a una versión de motor."
           "\n\n"
           "Si dejas una fila a medias, por ejemplo si solo escribes la marca, esa fila en "
           "particular se omite al guardar, sin bloquear el resto del producto. Puedes agregar "
           "varias filas si la pieza le queda a más de un vehículo."_s;
}

QString DialogoEditorProducto::textoAyudaEquivalencias()
{
    return u"Números de parte equivalentes de otros fabricantes con los que también se puede "
           "encontrar este mismo producto.\n\n"
           "Esta sección es opcional, y si no agregas ninguna fila, el producto se guarda igual."
           "\n\n"
           "Si tocas Agregar, esa fila necesita estos campos para poder guardarse.\n"
           "• El tipo indica si el número que vas a registrar es OEM, el original del fabricante, "
           "o aftermarket, una marca alternativa.\n"
           "• El número de parte es el número equivalente en sí.\n"
           "• La marca es la marca de ese número equivalente, y es opcional dentro de la fila."
           "\n\n"
           "Si dejas una fila a medias, por ejemplo si solo escribes el tipo, esa fila en "
           "particular se omite al guardar, sin bloquear el resto del producto."_s;
}

// The link with the "Es kit" switch is applied on save, where components are dropped if the switch
// is off; the quantity rule comes from the row's toModel.
QString DialogoEditorProducto::textoAyudaKit()
{
    return u"Solo aplica si activaste el interruptor Es kit más arriba. Aquí defines qué otros "
           "productos de tu catálogo, y en qué cantidad, forman parte de este kit.\n\n"
           "Esta sección es opcional, y si el producto no es un kit, puedes dejarla vacía.\n\n"
           "Si tocas Agregar, esa fila necesita estos campos para poder guardarse.\n"
           "• El componente es el producto de tu catálogo que forma parte del kit.\n"
           "• La cantidad es cuántas unidades de ese componente lleva el kit, y debe ser mayor a "
           "cero.\n\n"
           "Si dejas una fila a medias, esa fila en particular se omite al guardar, sin bloquear "
           "el resto del producto."_s;
}

namespace {

// A heading: the title (cut when too long), its help button, and the subtitle under it.
QWidget *tituloSeccion(const QString &titulo, const QString &subtitulo = {},
                       const QString &ayuda = {})
{
    // Created without a parent: the caller places it in a layout, and it is adopted once that
    // layout is attached to a widget.
    auto *bloque = new QWidget;
    auto *columna = new QVBoxLayout(bloque);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(2);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(4);
    auto *etiqueta = new EtiquetaRecortada(titulo, bloque);
    etiqueta->setObjectName(u"tituloSeccion"_s);
    etiqueta->setFont(fuente(tema::textoGrande, QFont::Bold));
    fila->addWidget(etiqueta, 1);
    if (!ayuda.isEmpty())
        fila->addWidget(botonAyuda(ayuda, titulo, bloque));
    columna->addLayout(fila);
    if (!subtitulo.isEmpty()) {
        auto *sub = crearEtiqueta(subtitulo, bloque);
        sub->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(sub, QColor(colores::gris));
        columna->addWidget(sub);
    }
    return bloque;
}

} // namespace

// The base class is initialised first, so the title and button text are chosen from the producto
// parameter before it is moved into _producto. The body must use the member, because the parameter
// has been moved from by then.
DialogoEditorProducto::DialogoEditorProducto(QString idEmpresa, std::optional<Producto> producto,
                                             const QList<Producto> &catalogo, QWidget *pagina)
    : DialogoGuardado(producto ? u"Editar producto"_s : u"Nuevo producto"_s,
                      producto ? u"Guardar cambios"_s : u"Crear"_s, 920, pagina),
      _producto(std::move(producto)), _idEmpresa(std::move(idEmpresa))
{
    setObjectName(u"editorProducto"_s);
    const bool edita = _producto.has_value();
    const QString titulo = windowTitle();

    // Fixed for this opening; a product is never its own component.
    QStringList textos;
    textos.reserve(catalogo.size());
    _candidatos.ids.reserve(catalogo.size());
    _candidatos.indices.reserve(catalogo.size());
    for (const Producto &p : catalogo) {
        if (edita && p.idProducto == _producto->idProducto)
            continue;
        // The index is taken before the append, so it equals the position the id is about to get,
        // and textos grows in the same step. With a catalogue of A, B and C while editing B, A
        // gets 0 and C gets 1, which are also their rows in the model.
        _candidatos.indices.insert(p.idProducto, int(_candidatos.ids.size()));
        _candidatos.ids.append(p.idProducto);
        const QString sku = p.sku.value_or(QString());
        // A product with a blank SKU shows only its name, so the list has no entry ending in an
        // empty "SKU:" part.
        textos.append(sku.trimmed().isEmpty() ? p.nombre : u"%1 · SKU: %2"_s.arg(p.nombre, sku));
    }
    _candidatos.modelo = new QStringListModel(std::move(textos), this);

    agregarJuntoAlTitulo(this, botonAyuda(textoAyuda(), titulo, this));

    QVBoxLayout *contenido = this->contenido();
    // Must be set before any field or section is created, since both use this widget as their
    // parent.
    _formulario = contenido->parentWidget();
    _formulario->setObjectName(u"formularioProducto"_s);

    // The counterpart of textoOpcional: a missing value is shown as blank, and a field left blank
    // is saved as missing again.
    const auto texto = [&](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    // Stands in for the product when creating, so the code below can read the same members in both
    // cases. Its numbers are not shown: prices and stock check edita and start blank, which forces
    // the user to type them.
    const Producto vacio;
    const Producto &p = edita ? *_producto : vacio;
    const auto precio = [&](double valor) {
        // Always two decimals when editing, so 12.5 is shown as "12.50".
        return edita ? QString::number(valor, 'f', 2) : QString();
    };
    // Builds a validator that returns a message, or nothing when the text is acceptable. With
    // positivo false, "0" passes and "-1" gives kNegativo; with positivo true, both stop at the
    // greater-than-zero message. The flag is captured by value because the validator outlives this
    // constructor.
    const auto precioValido = [](bool positivo) {
        return [positivo](const QString &t) -> std::optional<QString> {
            const auto numero = parsearDecimal(t.trimmed());
            if (!numero)
                return kInvalido;
            if (positivo && *numero <= 0)
                return u"Debe ser mayor a cero."_s;
            if (*numero < 0)
                return kNegativo;
            return std::nullopt;
        };
    };
    // Returns the name and options without creating the field, because CampoTexto takes its
    // options at construction. Callers that need a hint, an icon or a validator can adjust the
    // pair before handing it to agregar.
    const auto crear = [&](const char *nombre, const QString &etiqueta, const QString &inicial,
                           bool requerido) {
        OpcionesCampoTexto opciones;
        opciones.etiqueta = etiqueta;
        opciones.texto = inicial;
        opciones.requerido = requerido;
        return std::make_pair(QString::fromLatin1(nombre), std::move(opciones));
    };
    // Each call also appends to _campos, and that position is how the field is found later.
    // Adding, removing or moving a field here shifts the later ones, so the indices in _guardar,
    // nombreTecleado and skuTecleado must be changed with it.
    const auto agregar = [&](std::pair<QString, OpcionesCampoTexto> datos) {
        auto *campo = new CampoTexto(std::move(datos.second), _formulario);
        campo->setObjectName(datos.first);
        _campos.append(campo);
        return campo;
    };
    const auto enFila = [&](std::initializer_list<CampoTexto *> campos) {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(12);
        for (CampoTexto *campo : campos)
            fila->addWidget(campo, 1);
        contenido->addLayout(fila);
    };

    contenido->addWidget(agregar(crear("nombre", u"Nombre"_s, p.nombre, true)));
    // The fields inside the braces are created from left to right, as the language guarantees for
    // braced lists, so "sku" takes position 1 and "numeroParteOem" position 2. Passing them as
    // ordinary function arguments would lose that guarantee.
    enFila(
        {agregar(crear("sku", u"SKU (Código único del producto)"_s, texto(p.sku), false)),
         agregar(crear("numeroParteOem", u"Número de parte OEM (Fabricante original de la pieza)"_s,
                       texto(p.numeroParteOem), false))});
    auto barras = crear("codigoBarras", u"Código de barras"_s, texto(p.codigoBarras), false);
    barras.second.ayuda = u"Escanéalo con el lector aquí, o captúralo a mano."_s;
    barras.second.iconoInicial = Icono::escaner;
    contenido->addWidget(agregar(std::move(barras)));
    enFila({agregar(crear("marca", u"Marca"_s, texto(p.marca), false)),
            agregar(crear("categoria", u"Categoría"_s, texto(p.categoria), false))});
    enFila({agregar(crear("pasillo", u"Pasillo"_s, texto(p.ubicacionPasillo), false)),
            agregar(crear("anaquel", u"Anaquel"_s, texto(p.ubicacionAnaquel), false)),
            agregar(crear("nivel", u"Nivel"_s, texto(p.ubicacionNivel), false))});
    auto compra = crear("precioCompra", u"Precio de compra"_s, precio(p.precioCompra), true);
    compra.second.teclado = Qt::ImhFormattedNumbersOnly;
    compra.second.validacionExtra = precioValido(false);
    auto venta = crear("precioVenta", u"Precio de venta"_s, precio(p.precioVenta), true);
    venta.second.teclado = Qt::ImhFormattedNumbersOnly;
    venta.second.validacionExtra = precioValido(true);
    auto stock = crear("stockActual", u"Stock actual"_s,
                       edita ? QString::number(p.stockActual) : QString(), true);
    stock.second.teclado = Qt::ImhDigitsOnly;
    // An edit never sends the stock: a product that sold below zero must stay editable.
    stock.second.validacionExtra = [edita](const QString &t) -> std::optional<QString> {
        // Stock is counted in whole units, so "2.5" is refused in both modes. "-3" is refused for
        // a new product and accepted when editing.
        const auto numero = enteroTecleado(t);
        if (!numero)
            return kInvalido;
        if (*numero < 0 && !edita)
            return kNegativo;
        return std::nullopt;
    };
    if (edita) {
        stock.second.soloLectura = true;
        stock.second.ayuda = u"Para corregir el stock ve a Inventario > Ajuste."_s;
    }
    enFila({agregar(std::move(compra)), agregar(std::move(venta)), agregar(std::move(stock))});

    _esKit = new QCheckBox(u"Es kit"_s, _formulario);
    _esKit->setObjectName(u"esKit"_s);
    _esKit->setChecked(p.esKit);
    contenido->addWidget(_esKit);
    auto *subtituloKit = crearEtiqueta(u"Actívalo si este producto agrupa piezas"_s, _formulario);
    subtituloKit->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(subtituloKit, QColor(colores::gris));
    contenido->addWidget(subtituloKit);

    auto notas = crear("observaciones", u"Observaciones"_s, texto(p.observaciones), false);
    notas.second.lineas = 3;
    contenido->addWidget(agregar(std::move(notas)));

    _compatibilidades =
        _seccion(contenido, u"Compatibilidades"_s, u"Compatibilidades"_s,
                 u"Años, marca, modelo y motor compatibles"_s, textoAyudaCompatibilidades(),
                 u"Aún no hay compatibilidades. Agrega una si esta pieza le queda a varios "
                 "vehículos."_s);
    _equivalencias =
        _seccion(contenido, u"Equivalencias"_s, u"Equivalencias"_s,
                 u"OEM / aftermarket / marca equivalente"_s, textoAyudaEquivalencias(),
                 u"Si el producto tiene números equivalentes, agrégalos aquí para mejorar la "
                 "búsqueda."_s);
    _kit = _seccion(contenido, u"Kit"_s, u"Componentes de kit"_s,
                    u"Solo se usa si el producto es un kit"_s, textoAyudaKit(),
                    u"Si este producto agrupa piezas, agrega sus componentes aquí."_s);
    contenido->addStretch(1);

    // One callback copied into each row. It captures the dialog, which is an ancestor of the rows
    // once they are placed in a section.
    const auto quitar = [this](QWidget *fila) { _quitar(fila); };
    connect(_compatibilidades.agregar, &QPushButton::clicked, this,
            [this, quitar] { _agregarCompatibilidad(new CompatibilidadFormData(quitar)); });
    connect(_equivalencias.agregar, &QPushButton::clicked, this,
            [this, quitar] { _agregarEquivalencia(new EquivalenciaFormData(quitar)); });
    connect(_kit.agregar, &QPushButton::clicked, this,
            [this, quitar] { _agregarComponente(new KitComponenteFormData(quitar, _candidatos)); });
    // Without candidates a new row would have nothing to choose from. Components already stored in
    // the product are still loaded below and can be removed.
    _kit.agregar->setEnabled(!_candidatos.ids.isEmpty());
    // Stored rows go through the same functions as rows added by hand, so the sections must
    // already exist at this point.
    for (const CompatibilidadVehiculo &c : p.compatibilidades)
        _agregarCompatibilidad(CompatibilidadFormData::fromModel(c, quitar));
    for (const EquivalenciaProducto &e : p.equivalencias)
        _agregarEquivalencia(EquivalenciaFormData::fromModel(e, quitar));
    for (const ComponenteKit &c : p.componentesKit)
        _agregarComponente(KitComponenteFormData::fromModel(c, _candidatos, quitar));
    // Adding a row already refreshes the hints; this call settles them for a product that brings
    // no rows.
    _actualizarPistas();

    botonAceptar()->setObjectName(u"guardar"_s);
    establecerGuardar([this] { return _guardar(); });
    // With no answer, the page's reload (run by the guard) shows whether the save happened;
    // what was typed stays here.
}

DialogoEditorProducto::~DialogoEditorProducto() = default;

DialogoEditorProducto::Seccion
DialogoEditorProducto::_seccion(QVBoxLayout *columna, const QString &nombre, const QString &titulo,
                                const QString &subtitulo, const QString &ayuda,
                                const QString &pista)
{
    // Holds plain pointers to widgets and layouts owned by the form, so returning it by value
    // copies no widgets and the dialog has nothing to delete.
    Seccion seccion;
    auto *bloque = new QWidget(_formulario);
    bloque->setObjectName(u"seccion"_s + nombre);
    auto *columnaBloque = new QVBoxLayout(bloque);
    columnaBloque->setContentsMargins(0, 8, 0, 0);
    columnaBloque->setSpacing(8);
    auto *encabezado = new QHBoxLayout;
    encabezado->addWidget(tituloSeccion(titulo, subtitulo, ayuda), 1);
    seccion.agregar = crearBoton(u"Agregar"_s, VarianteBoton::tonal, bloque);
    seccion.agregar->setObjectName(u"agregar"_s);
    seccion.agregar->setIcon(icono(Icono::agregar, QColor(colores::primario)));
    // Push buttons in a QDialog are auto-default unless told otherwise, and pressing Enter in a
    // field could then add a row.
    seccion.agregar->setAutoDefault(false);
    encabezado->addWidget(seccion.agregar, 0, Qt::AlignTop);
    columnaBloque->addLayout(encabezado);
    seccion.pista = new PistaDialogo(pista, bloque);
    columnaBloque->addWidget(seccion.pista);
    seccion.filas = new QVBoxLayout;
    seccion.filas->setSpacing(8);
    columnaBloque->addLayout(seccion.filas);
    columna->addWidget(bloque);
    return seccion;
}

// Keeps the list used for saving and the layout used for display in step. Adding to the layout
// also gives the row its parent. The two functions below do the same for their own sections.
void DialogoEditorProducto::_agregarCompatibilidad(CompatibilidadFormData *fila)
{
    _filasCompatibilidad.append(fila);
    _compatibilidades.filas->addWidget(fila);
    _actualizarPistas();
}

void DialogoEditorProducto::_agregarEquivalencia(EquivalenciaFormData *fila)
{
    _filasEquivalencia.append(fila);
    _equivalencias.filas->addWidget(fila);
    _actualizarPistas();
}

void DialogoEditorProducto::_agregarComponente(KitComponenteFormData *fila)
{
    _filasKit.append(fila);
    _kit.filas->addWidget(fila);
    _actualizarPistas();
}

void DialogoEditorProducto::_quitar(QWidget *fila)
{
    // While a save is running the click is ignored and the row stays, so the rows on screen still
    // match what was sent.
    if (ocupado())
        return;
    // Compared as widgets: the row is of one of the three kinds only.
    const auto esLaFila = [fila](const QWidget *otra) { return otra == fila; };
    // The row leaves the lists before it is disposed of, because its deletion is deferred and a
    // pointer left behind would later be read by a save. The two lists that do not hold it are
    // unchanged.
    _filasCompatibilidad.removeIf(esLaFila);
    _filasEquivalencia.removeIf(esLaFila);
    _filasKit.removeIf(esLaFila);
    static_cast<FilaFormulario *>(fila)->dispose();
    _actualizarPistas();
}

// Has to be called after every change to a row list, since a section's hint is shown exactly while
// its list is empty.
void DialogoEditorProducto::_actualizarPistas()
{
    _compatibilidades.pista->setVisible(_filasCompatibilidad.isEmpty());
    _equivalencias.pista->setVisible(_filasEquivalencia.isEmpty());
    _kit.pista->setVisible(_filasKit.isEmpty());
}

// Runs once the form is valid, while the dialog is busy; what it throws is shown in the dialog.
QString DialogoEditorProducto::nombreTecleado() const
{
    // Position 0 is the name because it is the first field the constructor adds.
    return _campos.at(0)->texto().trimmed();
}

std::optional<QString> DialogoEditorProducto::skuTecleado() const
{
    return textoOpcional(_campos.at(1)->texto());
}

// All inputs are read before the first co_await, so the request is built from a single state of
// the form, and nothing typed during the wait can end up in it.
QCoro::Task<> DialogoEditorProducto::_guardar()
{
    const auto valor = [this](int i) { return _campos.at(i)->texto(); };
    // Restarted on each attempt, or a retry would add to the earlier count: two incomplete rows
    // saved twice would be reported as four.
    _omitidas = 0;
    DatosProducto datos;
    datos.nombre = valor(0).trimmed();
    datos.sku = textoOpcional(valor(1));
    datos.numeroParteOem = textoOpcional(valor(2));
    datos.codigoBarras = textoOpcional(valor(3));
    datos.marca = textoOpcional(valor(4));
    datos.categoria = textoOpcional(valor(5));
    datos.ubicacionPasillo = textoOpcional(valor(6));
    datos.ubicacionAnaquel = textoOpcional(valor(7));
    datos.ubicacionNivel = textoOpcional(valor(8));
    // Parsed with the same function and trimming as the validator, so both agree on what a number
    // is. The 0 applies only to text that does not parse.
    datos.precioCompra = parsearDecimal(valor(9).trimmed()).value_or(0);
    datos.precioVenta = parsearDecimal(valor(10).trimmed()).value_or(0);
    const qint64 stock = enteroTecleado(valor(11)).value_or(0);
    datos.observaciones = textoOpcional(valor(12));
    datos.esKit = _esKit->isChecked();

    // A generic lambda, since the three row types share no virtual toModel or hasData. Of three
    // rows, one complete, one with only a brand and one blank, the first is appended, the second
    // raises _omitidas to 1 and the third is ignored.
    const auto recorrer = [this](const auto &filas, auto &destino) {
        for (const auto *fila : filas) {
            if (const auto modelo = fila->toModel())
                destino.append(*modelo);
            else if (fila->hasData())
                ++_omitidas;
        }
    };
    recorrer(_filasCompatibilidad, datos.compatibilidades);
    recorrer(_filasEquivalencia, datos.equivalencias);
    recorrer(_filasKit, datos.componentesKit);
    // Only the outgoing data is emptied. The rows stay in the dialog, so turning the switch on and
    // saving again sends them. When editing, turning it off sends an empty component list.
    if (!datos.esKit)
        datos.componentesKit.clear();

    ProductoService servicio;
    if (_producto) {
        // The id and the service are locals of the coroutine, so they stay alive while it is
        // suspended waiting for the write.
        const QString id = _producto->idProducto;
        co_await escrituraHecha(servicio.actualizarProducto(id, std::move(datos)));
    } else {
        co_await escrituraHecha(servicio.crearProducto(_idEmpresa, std::move(datos), stock));
    }
}

} // namespace tvx
