#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tvx {

// What the form fields share: the hint under the input ("Campo obligatorio." or
// "Campo opcional.", after an optional help text) and the error shown in its place.
class CampoFormulario : public QWidget
{
    Q_OBJECT
public:
    static QString textoObligatorio() { return QStringLiteral("Este campo es obligatorio."); }
    // The hint for a field: the help text, a blank and the base; or only the base.
    static QString pista(bool requerido, const QString &ayuda);

    bool requerido() const { return _requerido; }
    QString textoPista() const;
    // The error on screen, empty when valid.
    QString error() const { return _error; }

    // Checks the value, shows the error (or clears it) and returns it.
    virtual std::optional<QString> validar() = 0;
    void limpiarError();

protected:
    CampoFormulario(const QString &etiqueta, bool requerido, const QString &ayuda, QWidget *padre);
    void mostrarError(const std::optional<QString> &error);
    // After a change of value: a shown error is checked again, so it goes as soon as the value
    // is valid; a field without one stays quiet while the person types.
    void revalidarConError()
    {
        if (!_error.isEmpty())
            validar();
    }
    virtual void alCambiarEstadoError(bool) {}
    QLabel *etiqueta() const { return _etiqueta; }
    QLabel *etiquetaPista() const { return _pista; }

private:
    bool _requerido;
    QString _textoPista;
    QString _error;
    QLabel *_etiqueta;
    QLabel *_pista;
};

// Validates every field under `raiz`, as a form does on submit: all of them show their errors,
// the first invalid one gets the focus. True when all are valid.
bool validarFormulario(QWidget *raiz);

} // namespace tvx
