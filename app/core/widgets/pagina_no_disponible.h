// What a section shows while its page is not part of this version of the app.
#pragma once

#include <QWidget>

namespace tvx {

class PaginaNoDisponible : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaNoDisponible(const QString &titulo, QWidget *parent = nullptr);

    static QString textoNoDisponible();
};

} // namespace tvx
