// What stands where a page's loaded content goes: a spinner while the first load runs, the
// error with "Reintentar", the empty message, or the content. A reload that fails once the
// content has been shown keeps that content and shows its error above it.
#pragma once

#include "core/widgets/iconos.h"

#include <QWidget>

#include <initializer_list>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class EmptyStateCard;

class EstadoCarga : public QWidget
{
    Q_OBJECT
public:
    enum class Estado { cargando, error, vacio, contenido };

    // `contenido` becomes a child; it may also be set later.
    explicit EstadoCarga(QWidget *contenido = nullptr, QWidget *padre = nullptr);

    void establecerContenido(QWidget *contenido);
    QWidget *contenido() const { return _contenido; }

    // The spinner in place of everything until content has been shown once; after that the
    // content stays on screen during the reload.
    void mostrarCargando();
    // Alone in the page's place, or above the content when content has been shown.
    void mostrarError(const QString &mensaje);
    void mostrarVacio(const QString &mensaje, Icono icono = Icono::bandejaVacia);
    void mostrarContenido();

    Estado estado() const { return _estado; }
    QString mensajeError() const;
    // A failed reload over the content still loaded.
    bool errorSobreContenido() const;
    QPushButton *botonReintentar() const { return _reintentar; }

signals:
    // "Reintentar" was pressed.
    void reintentar();

private:
    // Shows these and hides the rest.
    void _mostrarSolo(std::initializer_list<QWidget *> visibles);

    QVBoxLayout *_columna;
    QWidget *_avisoError; // alone, or above the content
    QWidget *_pantallaCargando;
    EmptyStateCard *_vacio;
    Icono _iconoVacio = Icono::bandejaVacia;
    QWidget *_contenido = nullptr;
    QLabel *_textoError;
    QPushButton *_reintentar;
    Estado _estado = Estado::cargando;
    bool _contenidoMostrado = false;
};

} // namespace tvx
