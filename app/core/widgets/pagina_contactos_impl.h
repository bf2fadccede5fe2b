// The members of PaginaContactos, included only by the customers' and suppliers' pages'
// sources, which instantiate it for their record.
#pragma once

#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/campos_contacto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/pagina_contactos.h"
#include "core/widgets/pagina_maestra_de_impl.h"
#include "core/widgets/tarjeta_contacto.h"
#include "core/widgets/tema.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>

namespace tvx {

// Runs a page of contact cards over the master-data frame, for a record with a name, a phone, an
// e-mail and an address. The frame asks for a redraw when the list, the search or the page
// changes; cards are made once per place and refilled with the record now there. A card's signals
// lead to the details dialog, the form or the deletion, and a saved form reloads the list. The
// base takes its texts from `aspecto` before the member moves it, and the chips must exist before
// the first drawing, which writes to them.
template <typename T>
PaginaContactos<T>::PaginaContactos(AspectoContactos aspecto, QString companyId,
                                    QString companyName, RegistrosMaestros<T> registros,
                                    std::function<QCoro::Task<>(QString id)> borrar, QWidget *padre)
    : PaginaMaestraDe<T>(aspecto.titulo, aspecto.subtitulo, std::move(companyId),
                         std::move(companyName), aspecto.etiquetaBusqueda, std::move(registros),
                         padre),
      _aspecto(std::move(aspecto)), _borrar(std::move(borrar))
{
    this->setObjectName(_aspecto.nombreObjeto);
    // Narrower than the frame's own 440 and 520. Set before the first drawing, which reads them
    // for the grid.
    this->establecerAnchosTarjeta(420, 500);
    // The order counts: redibujar writes the whole list's total to place 0 and the filtered count
    // to place 1.
    _chips = {this->agregarChip(_aspecto.iconoLista, QString()),
              this->agregarChip(Icono::buscar, QString())};
    // Called from a constructor, this stops at this class's version: an override in a derived page
    // is not reached yet.
    redibujar();
}

template <typename T> PaginaContactos<T>::~PaginaContactos() = default;

template <typename T> void PaginaContactos<T>::agregarBotonNuevo()
{
    _nuevo = crearBoton(_aspecto.botonNuevo, VarianteBoton::lleno);
    _nuevo->setObjectName(_aspecto.nombreBotonNuevo);
    _nuevo->setIcon(icono(_aspecto.iconoNuevo, QColor(colores::sobrePrimario)));
    // With no record passed, the form opens to create one.
    QObject::connect(_nuevo, &QPushButton::clicked, this,
                     [this] { lanzarSinEsperar(abrirFormulario()); });
    this->agregarAccion(_nuevo);
}

template <typename T> void PaginaContactos<T>::redibujar()
{
    // The base depends on T, so its members are found only through `this->`.
    ListaBuscable<T> &lista = this->lista();
    const qsizetype filtrados = lista.cantidadFiltrados();
    // An empty list and a search that matches nothing get different messages: the first looks at
    // all the items, not at the filtered ones.
    this->mostrarPagina(this->tarjetas(), lista.paginaVisible(), filtrados,
                        lista.items().isEmpty() ? _aspecto.sinRegistros : _aspecto.sinCoincidencias,
                        _aspecto.iconoLista);
    _chips.at(0)->establecerTexto(_aspecto.conteo.arg(formatearEntero(lista.items().size())));
    // Counts the matches over all pages, not the cards drawn: with 120 records and 7 matches the
    // chips say 120 and 7.
    _chips.at(1)->establecerTexto(QStringLiteral("%1 visibles").arg(formatearEntero(filtrados)));
}

// The signals are tied to the place, not to a record, so they are connected once and stay right
// when the card is refilled.
template <typename T> QWidget *PaginaContactos<T>::crearTarjeta(int lugar)
{
    auto *tarjeta = new TarjetaContacto(_aspecto.icono, {}, {}, {}, _aspecto.verInformacion);
    // The card is bound again as the list changes: each action reads what it shows now.
    QObject::connect(tarjeta, &TarjetaContacto::informacionPedida, this,
                     [this, lugar] { mostrarInfo(this->tarjetas().item(lugar)); });
    // The record is copied into the coroutine's parameter, so a reload while the form is open
    // cannot change it.
    QObject::connect(tarjeta, &TarjetaContacto::edicionPedida, this, [this, lugar] {
        lanzarSinEsperar(abrirFormulario(this->tarjetas().item(lugar)));
    });
    QObject::connect(tarjeta, &TarjetaContacto::eliminacionPedida, this,
                     [this, lugar] { lanzarSinEsperar(eliminar(this->tarjetas().item(lugar))); });
    return tarjeta;
}

template <typename T> void PaginaContactos<T>::enlazarTarjeta(QWidget *tarjeta, const T &registro)
{
    // The cast holds because crearTarjeta makes TarjetaContacto cards; a page that makes another
    // kind must override both.
    static_cast<TarjetaContacto *>(tarjeta)->establecer(registro.nombre, registro.telefono,
                                                        registro.email);
}

// Without a record it creates, with one it edits. Only a creation gets a signature to recognise it
// in the reloaded list; an edit passes an empty one.
template <typename T> QCoro::Task<> PaginaContactos<T>::abrirFormulario(std::optional<T> registro)
{
    // The page may be destroyed while the dialog waits, so it is checked before any member is used
    // again.
    QPointer<PaginaContactos> self(this);
    const bool editando = registro.has_value();
    DialogoGuardado *dialogo = crearFormulario(registro);
    std::function<std::function<bool(const T &)>()> firma;
    if (!editando) {
        // A new one landed when one with the same name, phone and e-mail appeared.
        auto *campos = dialogo->findChild<CamposContacto *>();
        // Two steps: the outer function copies what is typed as the write leaves, and the inner
        // one compares records with that copy, so later typing does not alter the match.
        firma = [campos] {
            const DatosContacto datos = campos->datos();
            return std::function<bool(const T &)>([datos](const T &r) {
                return r.nombre == datos.nombre && r.telefono == datos.telefono &&
                       r.email == datos.email;
            });
        };
        // The same one typed in a new dialog asks first while one may have landed.
        dialogo->guardia()->recordarEn([campos, clave = _aspecto.claveDuda]() -> QString {
            return clave + u'\n' + campos->datos().nombre;
        });
    }
    // Done before the wait, so the revision is in place by the time the dialog can send.
    this->revisarGuardado(dialogo->guardia(), std::move(firma));
    const Guardado guardado = co_await esperarGuardado(dialogo);
    if (!self || !guardado)
        co_return;
    const QString mensaje = guardado.mensaje(editando ? _aspecto.actualizado : _aspecto.creado);
    co_await this->recargarConMensaje(mensaje);
}

template <typename T> QList<CampoInfo> PaginaContactos<T>::filasExtra(const T &) const
{
    return {};
}

template <typename T> QDialog *PaginaContactos<T>::mostrarInfo(const T &registro)
{
    // A missing value becomes an empty text, so its row is still handed to the dialog.
    const auto texto = [](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    QList<CampoInfo> filas{
        {QStringLiteral("Teléfono"), texto(registro.telefono)},
        {QStringLiteral("Email"), texto(registro.email)},
        {QStringLiteral("Dirección"), texto(registro.direccion)},
        {QStringLiteral("Ciudad"), texto(registro.ciudad)},
        {QStringLiteral("Estado"), texto(registro.estado)},
        {QStringLiteral("Código postal"), texto(registro.codigoPostal)},
    };
    filas.append(filasExtra(registro));
    return mostrarInfoDetalle(this, filas, _aspecto.icono, registro.nombre);
}

template <typename T> QCoro::Task<> PaginaContactos<T>::eliminar(T registro)
{
    // This is no coroutine, so `registro` ends on return. That works because eliminarRegistro, a
    // plain function too, takes out the id and name before returning its task; as a coroutine it
    // would keep a dead reference.
    return this->eliminarRegistro(registro, _aspecto.tituloEliminar, _borrar, _aspecto.eliminado);
}

} // namespace tvx
