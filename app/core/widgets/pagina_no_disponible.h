// What a section shows while its page is not part of this version of the app.
#pragma once

#include <QWidget>

namespace tvx {

class PaginaNoDisponible : public QWidget
{
    Q_OBJECT
public:
    // `conRegreso`: a page pushed over another one gets a "Volver" button that leaves it.
    explicit PaginaNoDisponible(const QString &titulo, QWidget *parent = nullptr,
                                bool conRegreso = false);

    static QString textoNoDisponible();
};

} // namespace tvx
