#pragma once

#include "core/widgets/campo_formulario.h"
#include "core/widgets/iconos.h"

#include <QList>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QPlainTextEdit;

namespace tvx {

// Rewrites what was typed (e.g. drops everything but digits); applied in order on every edit.
using FiltroEntrada = std::function<QString(const QString &)>;
FiltroEntrada filtroSoloDigitos();
FiltroEntrada filtroLongitudMaxima(int longitud);

// A hint to the input method, as keyboard kinds are; it does not rewrite the text.
enum class Capitalizacion { ninguna, palabras, oraciones, caracteres };

struct OpcionesCampoTexto
{
    QString texto{}; // the starting value
    QString etiqueta{};
    bool requerido = false;
    QString mensajeVacio{}; // a required field left empty says this ("Este campo es obligatorio.")
    QString ayuda{};
    Qt::InputMethodHints teclado = Qt::ImhNone;
    int lineas = 1;
    bool soloLectura = false;
    bool oculto = false; // passwords and PINs; always one line
    bool pistaSoloConError = false; // no hint line: the line under the box shows only an error
    std::optional<Icono> iconoInicial{};
    QWidget *controlFinal = nullptr; // e.g. a button that shows the password
    // Runs only when the required check passed; an answer is the error to show.
    std::function<std::optional<QString>(const QString &)> validacionExtra{};
    std::function<void(const QString &)> alCambiar{}; // user edits only
    std::function<void(const QString &)> alEnviar{};  // Enter, one-line fields
    bool autoEnfoque = false;
    Capitalizacion capitalizacion = Capitalizacion::ninguna;
    QList<FiltroEntrada> filtros{};
};

// A form text field: label, the input in its outlined box, and the hint or the error under it.
class CampoTexto : public CampoFormulario
{
    Q_OBJECT
public:
    explicit CampoTexto(OpcionesCampoTexto opciones, QWidget *padre = nullptr);

    QString texto() const;
    void establecerTexto(const QString &texto);
    int lineas() const;
    bool oculto() const;

    // The input: a QLineEdit for one line (or an obscured field), else a QPlainTextEdit.
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return _linea; }
    QPlainTextEdit *textoMultilinea() const { return _multilinea; }
    void setOculto(bool oculto);

    std::optional<QString> validar() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void alCambiarEstadoError(bool conError) override;

private:
    QString filtrar(const QString &texto) const;
    void marcar(const char *propiedad, bool valor);

    OpcionesCampoTexto _opciones;
    QFrame *_caja = nullptr;
    QLineEdit *_linea = nullptr;
    QPlainTextEdit *_multilinea = nullptr;
    bool _escribiendo = false;
};

} // namespace tvx
