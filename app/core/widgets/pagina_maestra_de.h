// The master-data frame over one kind of record (catalog, customers, suppliers): the company's
// whole list kept on the client, searched and paged (ListaBuscable), the cards of a page kept from
// one drawing to the next (TarjetasEnlazadas), and the one way such a list loads, is deleted from
// and imported into. The page gives the request, the fields a record is searched by and its id,
// and makes and fills its cards. The members are defined in pagina_maestra_de_impl.h, which only
// the pages' sources include to instantiate the frame for their record.
#pragma once

#include "core/widgets/lista_buscable.h"
#include "core/widgets/pagina_maestra.h"

#include <QList>
#include <QString>

#include <functional>

namespace tvx {

class AsistenteImportacion;
class GuardiaReenvio;

// What the frame asks of a kind of record.
template <typename T> struct RegistrosMaestros
{
    // The company's whole list, in the server's order.
    std::function<QCoro::Task<QList<T>>(QString idEmpresa)> obtener;
    typename ListaBuscable<T>::Campos campos;
    typename ListaBuscable<T>::Clave id;
};

template <typename T> class PaginaMaestraDe : public PaginaMaestra
{
public:
    ~PaginaMaestraDe() override;

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

protected:
    PaginaMaestraDe(const QString &titulo, const QString &subtitulo, QString companyId,
                    QString companyName, const QString &etiquetaBusqueda,
                    RegistrosMaestros<T> registros, QWidget *padre);

    ListaBuscable<T> &lista() { return _lista; }
    const ListaBuscable<T> &lista() const { return _lista; }
    TarjetasEnlazadas<T> &tarjetas() { return _tarjetas; }

    // The newest load hands its list, with the search texts built on the pool, to aplicarLista;
    // a failed one redraws under its error.
    QCoro::Task<> cargar() override;
    // Sets the list and redraws.
    virtual void aplicarLista(QList<T> registros, QList<QString> textos);
    void alCambiarConsulta(const QString &consulta) override;
    void alCambiarPagina(bool siguiente) override;

    // An empty card for a place on the page (built once) and its filling with a record.
    virtual QWidget *crearTarjeta(int lugar) = 0;
    virtual void enlazarTarjeta(QWidget *tarjeta, const T &registro) = 0;

    // Asks under `titulo` ("Eliminar producto") about the record's name, deletes it with `borrar`
    // (given its id) and reloads; a delete with no answer is proven by the record missing from the
    // reloaded list.
    QCoro::Task<> eliminarRegistro(const T &registro, QString titulo,
                                   std::function<QCoro::Task<>(QString id)> borrar,
                                   QString mensajeExito);
    // A save dialog's revision: the page reloads after a write with no answer. A new record
    // landed when the reload holds new ones that `firmaAlta` (made as the write first leaves,
    // from what is typed) takes for it; without it (an edit) a new send asks first.
    void revisarGuardado(GuardiaReenvio *guardia,
                         std::function<std::function<bool(const T &)>()> firmaAlta = {});
    // Runs the import wizard over the page; after records changed, the list reloads and goes
    // back to its first page.
    QCoro::Task<> importarConAsistente(AsistenteImportacion *dialogo);

private:
    QString _companyId;
    QString _companyName;
    std::function<QCoro::Task<QList<T>>(QString)> _obtener;
    ListaBuscable<T> _lista;
    TarjetasEnlazadas<T> _tarjetas;
};

} // namespace tvx
