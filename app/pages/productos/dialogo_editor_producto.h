// The product editor: a product's fields, the vehicles it fits, its equivalent numbers and, for a
// kit, its components. It sends the product itself and stays open until the server took it; a
// failure shows beside its buttons with everything typed kept.
#pragma once

#include "core/models/producto.h"
#include "core/widgets/dialogo_guardado.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace tvx {

class CajaAviso;
class CampoTexto;
class CompatibilidadFormData;
class EquivalenciaFormData;
class KitComponenteFormData;

// The kit component choices, built once per opening and shared by every "Componente" field: the
// texts in one model, the ids beside them.
struct CandidatosKit
{
    QStringListModel *modelo = nullptr;
    QStringList ids;
    QHash<QString, int> indices;

    int indiceDe(const QString &id) const { return indices.value(id, -1); }
};

class DialogoEditorProducto : public DialogoGuardado
{
    Q_OBJECT
public:
    static QString textoAyuda();
    static QString textoAyudaCompatibilidades();
    static QString textoAyudaEquivalencias();
    static QString textoAyudaKit();

    // Opens over `pagina`; `catalogo` gives the kit candidates, without the edited product.
    DialogoEditorProducto(QString idEmpresa, std::optional<Producto> producto,
                          const QList<Producto> &catalogo, QWidget *pagina);
    ~DialogoEditorProducto() override;

    // The name and SKU as typed (trimmed; no SKU when blank).
    QString nombreTecleado() const;
    std::optional<QString> skuTecleado() const;
    // Incomplete rows left out of the last save attempt.
    int filasOmitidas() const { return _omitidas; }
    const CandidatosKit &candidatos() const { return _candidatos; }

    QPushButton *botonGuardar() const { return botonAceptar(); }
    CajaAviso *cajaError() const { return avisoError(); }
    QCheckBox *interruptorKit() const { return _esKit; }

private:
    struct Seccion
    {
        QVBoxLayout *filas = nullptr;
        QWidget *pista = nullptr;
        QPushButton *agregar = nullptr;
    };

    Seccion _seccion(QVBoxLayout *columna, const QString &nombre, const QString &titulo,
                     const QString &subtitulo, const QString &ayuda, const QString &pista);
    void _agregarCompatibilidad(CompatibilidadFormData *fila);
    void _agregarEquivalencia(EquivalenciaFormData *fila);
    void _agregarComponente(KitComponenteFormData *fila);
    void _quitar(QWidget *fila);
    void _actualizarPistas();
    QCoro::Task<> _guardar();
    std::optional<Producto> _producto;
    QString _idEmpresa;
    // The list behind, reloaded when a save got no answer.
    CandidatosKit _candidatos;
    QList<CampoTexto *> _campos;
    QCheckBox *_esKit = nullptr;
    Seccion _compatibilidades;
    Seccion _equivalencias;
    Seccion _kit;
    QList<CompatibilidadFormData *> _filasCompatibilidad;
    QList<EquivalenciaFormData *> _filasEquivalencia;
    QList<KitComponenteFormData *> _filasKit;
    QWidget *_formulario = nullptr;
    int _omitidas = 0;
    // The last save's failure, for the page behind when its outcome is unknown.
};

} // namespace tvx
