// The frame of the customers' and suppliers' pages, on PaginaMaestraDe: contact cards (name,
// phone and e-mail; information, edit and delete), the counts "<n> clientes" and "<n> visibles",
// "Nuevo cliente", the form's outcome, the detail dialog with the contact rows and the delete. The
// pages differ in their texts and icons, their requests and their form; the customers add what
// they own (tax data, price levels, import) on their page. The members are defined in
// pagina_contactos_impl.h.
#pragma once

#include "core/widgets/iconos.h"
#include "core/widgets/pagina_maestra_de.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QPushButton;

namespace tvx {

class DialogoGuardado;
class InfoChip;
struct CampoInfo;

// The page's texts, each whole, and its icons.
struct AspectoContactos
{
    QString nombreObjeto;     // "clientesPage"
    QString titulo;           // "Clientes"
    QString subtitulo;        // "Administra clientes de la empresa activa."
    QString etiquetaBusqueda; // "Buscar cliente"
    QString botonNuevo;       // "Nuevo cliente"
    QString nombreBotonNuevo; // "nuevoCliente"
    QString sinRegistros;     // "Todavía no hay clientes para mostrar."
    QString sinCoincidencias; // "No hay clientes que coincidan con la búsqueda."
    QString conteo;           // "%1 clientes"
    QString verInformacion;   // a card's information button
    QString creado;           // "Cliente creado"
    QString actualizado;      // "Cliente actualizado"
    QString tituloEliminar;   // "Eliminar cliente"
    QString eliminado;        // "Cliente eliminado"
    QString claveDuda;        // "cliente": a new one in doubt is remembered under it
    Icono icono;              // a card's and its detail's
    Icono iconoLista;
    Icono iconoNuevo;
};

template <typename T> class PaginaContactos : public PaginaMaestraDe<T>
{
public:
    ~PaginaContactos() override;

    QList<InfoChip *> chips() const { return _chips; }
    QPushButton *botonNuevo() const { return _nuevo; }

    // Without a record the form creates one; after a save the list reloads.
    QCoro::Task<> abrirFormulario(std::optional<T> registro = std::nullopt);
    QDialog *mostrarInfo(const T &registro);
    // Asks, deletes, reloads; the outcome shows in a message bar.
    QCoro::Task<> eliminar(T registro);

protected:
    // `borrar` deletes the record with the id given.
    PaginaContactos(AspectoContactos aspecto, QString companyId, QString companyName,
                    RegistrosMaestros<T> registros, std::function<QCoro::Task<>(QString id)> borrar,
                    QWidget *padre);

    // "Nuevo cliente" after the header's actions already there.
    void agregarBotonNuevo();
    // The save form, empty or with the record; its fields are a CamposContacto.
    virtual DialogoGuardado *crearFormulario(const std::optional<T> &registro) = 0;
    // The detail dialog's rows after the contact's.
    virtual QList<CampoInfo> filasExtra(const T &registro) const;

    void redibujar() override;
    QWidget *crearTarjeta(int lugar) override;
    void enlazarTarjeta(QWidget *tarjeta, const T &registro) override;

private:
    AspectoContactos _aspecto;
    std::function<QCoro::Task<>(QString)> _borrar;
    QList<InfoChip *> _chips;
    QPushButton *_nuevo = nullptr;
};

} // namespace tvx
