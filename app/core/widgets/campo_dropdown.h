#pragma once

#include "core/widgets/campo_formulario.h"

#include <QList>

#include <functional>
#include <optional>

class QComboBox;

namespace tvx {

// The untyped part of CampoDropdown: the label, the choice box and the hint.
class CampoDropdownBase : public CampoFormulario
{
    Q_OBJECT
public:
    QComboBox *combo() const { return _combo; }
    // -1 when nothing is selected.
    int indiceSeleccionado() const;

    // A required field fails with nothing selected; then the extra check, if any, runs.
    std::optional<QString> validar() override;
    // Answers the error to show, or nothing when the choice is fine.
    void establecerValidacionExtra(std::function<std::optional<QString>()> validacion)
    {
        _validacionExtra = std::move(validacion);
    }

protected:
    CampoDropdownBase(const QString &textoEtiqueta, bool requerido, const QString &ayuda,
                      const QStringList &textos, int indiceInicial, QWidget *padre);
    void seleccionar(int indice);
    // New choices; `indice` is selected among them (-1: none).
    void reemplazarTextos(const QStringList &textos, int indice);
    void alCambiarEstadoError(bool conError) override;
    virtual void alElegir(int indice) = 0;

private:
    QComboBox *_combo;
    std::function<std::optional<QString>()> _validacionExtra;
};

template <typename T> struct EntradaDropdown
{
    T valor;
    QString texto;
};

// A form choice field over values of T. The starting value is found among the entries with ==;
// a value not among them leaves nothing selected.
template <typename T> class CampoDropdown : public CampoDropdownBase
{
public:
    CampoDropdown(std::optional<T> seleccionado, const QString &etiqueta, bool requerido,
                  const QString &ayuda, QList<EntradaDropdown<T>> entradas,
                  std::function<void(const std::optional<T> &)> alCambiar = {},
                  QWidget *padre = nullptr)
        : CampoDropdownBase(etiqueta, requerido, ayuda, textos(entradas),
                            indiceDe(entradas, seleccionado), padre),
          _entradas(std::move(entradas)), _alCambiar(std::move(alCambiar))
    {}

    std::optional<T> valor() const
    {
        const int indice = indiceSeleccionado();
        if (indice < 0 || indice >= _entradas.size())
            return std::nullopt;
        return _entradas.at(indice).valor;
    }

    void establecerValor(const std::optional<T> &valor) { seleccionar(indiceDe(_entradas, valor)); }

    // Other choices (a list reloaded): the chosen value stays chosen while it is among them.
    void establecerEntradas(QList<EntradaDropdown<T>> entradas)
    {
        const std::optional<T> elegido = valor();
        _entradas = std::move(entradas);
        reemplazarTextos(textos(_entradas), indiceDe(_entradas, elegido));
    }

protected:
    void alElegir(int) override
    {
        if (_alCambiar)
            _alCambiar(valor());
    }

private:
    static QStringList textos(const QList<EntradaDropdown<T>> &entradas)
    {
        QStringList lista;
        for (const auto &entrada : entradas)
            lista.append(entrada.texto);
        return lista;
    }
    static int indiceDe(const QList<EntradaDropdown<T>> &entradas, const std::optional<T> &valor)
    {
        if (!valor)
            return -1;
        for (qsizetype i = 0; i < entradas.size(); ++i) {
            if (entradas.at(i).valor == *valor)
                return static_cast<int>(i);
        }
        return -1;
    }

    QList<EntradaDropdown<T>> _entradas;
    std::function<void(const std::optional<T> &)> _alCambiar;
};

} // namespace tvx
