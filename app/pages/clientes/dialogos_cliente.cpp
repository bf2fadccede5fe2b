/*
 * Builds the two customer forms as DialogoGuardado windows and hands each one a save function. The
 * fields are filled from the stored customer, or left at their defaults when there is none, and
 * nothing is written until the save function runs. That function reads the widgets at that moment,
 * turns blank entries into none, and starts a coroutine that owns copies of all it needs. The
 * builders return the dialog without showing it, so the caller decides when it opens.
 */
#include "pages/clientes/dialogos_cliente.h"

#include "core/services/cliente_service.h"
#include "core/services/facturacion_service.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/tema.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Preselected when the customer has no stored use, so the required dropdown starts with a value.
const QString kUsoPorDefecto = u"G03"_s;

// A missing text and an empty one count the same here: both mean nothing is stored.
bool conTexto(const std::optional<QString> &texto)
{
    return texto && !texto->isEmpty();
}

// Blank input becomes none, so "   " is sent like a field left empty, while " ABC " is sent as
// "ABC".
std::optional<QString> recortado(const QString &texto)
{
    const QString limpio = texto.trimmed();
    return limpio.isEmpty() ? std::nullopt : std::optional(limpio);
}

// Values, not references: the dialog may close while the request runs.
QCoro::Task<> guardarCliente(QString idEmpresa, std::optional<QString> idCliente,
                             DatosCliente datos, std::optional<bool> informarDatos)
{
    // The service lives in the coroutine's frame, so it lasts until the awaited request ends, even
    // when the dialog that started it has gone.
    ClienteService servicio;
    // The presence of an id chooses between update and create. An update passes the consent on as
    // it is, where none means there is nothing to report; a create needs a definite answer, so
    // none becomes false.
    if (idCliente)
        co_await servicio.actualizarCliente(*idCliente, std::move(datos), informarDatos);
    else
        co_await servicio.crearCliente(std::move(idEmpresa), std::move(datos),
                                       informarDatos.value_or(false));
}

QCoro::Task<> guardarDatosFiscales(QString idCliente, std::optional<QString> razonSocial,
                                   std::optional<QString> regimen, std::optional<QString> rfc,
                                   QString uso)
{
    FacturacionService servicio;
    co_await servicio.actualizarConfigCliente(std::move(idCliente), std::move(razonSocial),
                                              std::move(regimen), std::move(rfc), std::move(uso));
}

// The catalogue's entries as "code - description"; a stored code the catalogue lacks gets an
// entry of its own (first), so it shows and is sent as stored.
QList<EntradaDropdown<QString>> entradasCatalogo(const EntradasCatalogo &catalogo,
                                                 const std::optional<QString> &guardado)
{
    QList<EntradaDropdown<QString>> entradas;
    bool presente = false;
    for (const auto &[codigo, descripcion] : catalogo) {
        entradas.append({codigo, codigo + u" - "_s + descripcion});
        // The flag must survive the later entries, so it is combined with its earlier value
        // instead of being overwritten.
        presente = presente || (guardado && codigo == *guardado);
    }
    // An empty stored code gets no entry. With "X9" stored and absent from the catalogue, the list
    // begins with an entry whose value and label are both "X9".
    if (conTexto(guardado) && !presente)
        entradas.prepend({*guardado, *guardado});
    return entradas;
}

QLabel *notaPequena(const QString &texto, QWidget *padre)
{
    auto *nota = crearEtiqueta(texto, padre);
    nota->setWordWrap(true);
    nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(nota, QColor(colores::gris));
    return nota;
}

} // namespace

QString textoNivel(const NivelPrecio &nivel)
{
    // The percentage is rounded to a whole number, halves away from zero, for display only: a
    // discount of 12.5 shows as "(-13%)".
    return nivel.nombre + u" (-"_s + QString::number(std::llround(nivel.descuentoPct)) + u"%)"_s;
}

DialogoGuardado *crearDialogoCliente(QWidget *padre, const QString &idEmpresa,
                                     const std::optional<Cliente> &cliente,
                                     const QList<NivelPrecio> &niveles, bool nivelesCargados)
{
    const bool editando = cliente.has_value();
    auto *dialogo = new DialogoGuardado(editando ? u"Editar cliente"_s : u"Nuevo cliente"_s,
                                        editando ? u"Guardar cambios"_s : u"Crear"_s, 440, padre);
    DatosContacto inicial;
    if (cliente)
        inicial = {cliente->nombre, cliente->telefono, cliente->email,       cliente->direccion,
                   cliente->ciudad, cliente->estado,   cliente->codigoPostal};
    auto *campos = new CamposContacto(inicial, dialogo);
    dialogo->contenido()->addWidget(campos);

    // An empty value stands for the public price.
    QList<EntradaDropdown<QString>> entradas{{QString(), u"Precio público (sin nivel)"_s}};
    // Stays empty, which selects the public price entry, unless one of the loaded levels matches
    // the customer's.
    QString inicialNivel;
    for (const NivelPrecio &nivel : niveles) {
        entradas.append({nivel.idNivel, textoNivel(nivel)});
        if (cliente && cliente->idNivelPrecio == nivel.idNivel)
            inicialNivel = nivel.idNivel;
    }
    // Records whether the person has touched the level. It is shared because the dropdown's
    // callback sets it and the save function reads it later, after this function has returned.
    auto elegido = std::make_shared<bool>(false);
    auto *nivel = new CampoDropdown<QString>(
        inicialNivel, u"Nivel de precio"_s, false,
        u"Se sugiere solo al elegirlo en el punto de venta."_s, std::move(entradas),
        [elegido](const std::optional<QString> &) { *elegido = true; }, dialogo);
    nivel->setObjectName(u"nivelPrecio"_s);
    dialogo->contenido()->addWidget(nivel);

    auto *consentimiento =
        new QCheckBox(u"Informé al cliente sobre el uso de sus datos"_s, dialogo);
    consentimiento->setObjectName(u"informeDatos"_s);
    // Remembered apart from the checkbox, so that saving can tell a new tick from one that was
    // there when the dialog opened.
    const bool yaInformado = cliente && cliente->datosInformadosEn.has_value();
    consentimiento->setChecked(yaInformado);
    dialogo->contenido()->addWidget(consentimiento);
    dialogo->contenido()->addWidget(
        notaPequena(u"Buena práctica recomendada. Nunca bloquea guardar el cliente."_s, dialogo));

    std::optional<QString> idCliente;
    // Filled only when editing without loaded levels; in the other cases the dropdown alone
    // decides what is sent.
    std::optional<QString> nivelGuardado;
    if (cliente) {
        idCliente = cliente->idCliente;
        // Levels that could not be read must not turn into the public price on a save.
        if (!nivelesCargados)
            nivelGuardado = cliente->idNivelPrecio;
    }
    // Everything is captured by value: the widget pointers, the ids and the shared flag. The
    // parameters of this function are references that may be gone by the time the person saves, so
    // capturing them by reference would leave them dangling.
    dialogo->establecerGuardar([=] {
        const QString elegida = nivel->valor().value_or(QString());
        DatosCliente datos{campos->datos(),
                           elegida.isEmpty() ? std::nullopt : std::optional(elegida)};
        // The dropdown could not show the stored level, so its empty value means "unknown" until
        // the person picks something. Once they do, even the public price is taken at its word and
        // clears the level.
        if (nivelGuardado && !*elegido)
            datos.idNivelPrecio = nivelGuardado;
        // A new customer sends the checkbox as it stands, true or false. An edit sends true only
        // for a tick that was not there before; an unchanged or removed tick sends none, so saving
        // an edit never reports a withdrawal.
        std::optional<bool> informar;
        if (!idCliente)
            informar = consentimiento->isChecked();
        else if (consentimiento->isChecked() && !yaInformado)
            informar = true;
        return guardarCliente(idEmpresa, idCliente, std::move(datos), informar);
    });
    return dialogo;
}

DialogoGuardado *crearDialogoDatosFiscales(QWidget *padre, const Cliente &cliente,
                                           const EntradasCatalogo &regimenes,
                                           const EntradasCatalogo &usos)
{
    auto *dialogo =
        new DialogoGuardado(u"Datos fiscales de %1"_s.arg(cliente.nombre), u"Guardar"_s, 420, padre);
    dialogo->setObjectName(u"dialogoDatosFiscales"_s);
    auto *nota = crearEtiqueta(
        u"Se necesitan para poder facturarle a su nombre con un CFDI (Comprobante Fiscal Digital "
        "por Internet). Si se dejan vacíos, sus compras se facturan a Público en General."_s,
        dialogo);
    nota->setWordWrap(true);
    dialogo->contenido()->addWidget(nota);

    OpcionesCampoTexto opcionesRfc;
    opcionesRfc.etiqueta = u"RFC (Registro Federal de Contribuyentes)"_s;
    opcionesRfc.texto = cliente.rfc.value_or(QString());
    opcionesRfc.teclado = Qt::ImhUppercaseOnly;
    opcionesRfc.capitalizacion = Capitalizacion::caracteres;
    opcionesRfc.autoEnfoque = true;
    auto *rfc = new CampoTexto(std::move(opcionesRfc), dialogo);
    rfc->setObjectName(u"rfc"_s);
    dialogo->contenido()->addWidget(rfc);

    OpcionesCampoTexto opcionesRazon;
    opcionesRazon.etiqueta = u"Razón social"_s;
    // The customer's name is offered only when no legal name is stored at all; a stored empty text
    // stays empty.
    opcionesRazon.texto = cliente.razonSocial.value_or(cliente.nombre);
    auto *razon = new CampoTexto(std::move(opcionesRazon), dialogo);
    razon->setObjectName(u"razonSocial"_s);
    dialogo->contenido()->addWidget(razon);

    // An empty stored regime is turned into none first, so it selects the "Sin especificar" entry
    // added below.
    const std::optional<QString> regimenGuardado =
        conTexto(cliente.regimenFiscal) ? cliente.regimenFiscal : std::nullopt;
    QList<EntradaDropdown<QString>> entradasRegimen = entradasCatalogo(regimenes, regimenGuardado);
    // Added after the catalogue entries are built, so it comes first even when a stored code
    // missing from the catalogue was put at the front.
    entradasRegimen.prepend({QString(), u"Sin especificar"_s});
    auto *regimen =
        new CampoDropdown<QString>(regimenGuardado.value_or(QString()), u"Régimen fiscal"_s, false,
                                   QString(), std::move(entradasRegimen), {}, dialogo);
    regimen->setObjectName(u"regimenFiscal"_s);
    dialogo->contenido()->addWidget(regimen);

    const QString usoInicial =
        conTexto(cliente.usoCfdiDefault) ? *cliente.usoCfdiDefault : kUsoPorDefecto;
    // The initial use is also passed as the stored code, so the selected value has an entry even
    // if the catalogue is empty or lacks it.
    auto *uso = new CampoDropdown<QString>(
        usoInicial, u"Uso de CFDI (Comprobante Fiscal Digital por Internet) habitual"_s, true,
        QString(), entradasCatalogo(usos, usoInicial), {}, dialogo);
    uso->setObjectName(u"usoCfdi"_s);
    dialogo->contenido()->addWidget(uso);

    // The three optional values become none when blank, including the empty value of "Sin
    // especificar". The use is passed on without trimming because it comes from a list and not
    // from typing.
    dialogo->establecerGuardar([rfc, razon, regimen, uso, id = cliente.idCliente] {
        return guardarDatosFiscales(id, recortado(razon->texto()),
                                    recortado(regimen->valor().value_or(QString())),
                                    recortado(rfc->texto()), uso->valor().value_or(QString()));
    });
    return dialogo;
}

} // namespace tvx
