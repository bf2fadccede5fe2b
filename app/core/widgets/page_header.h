#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// The title block of a page: a card with the title, the subtitle under it and, on the right, an
// optional control (usually the page's main action).
class PageHeader : public QFrame
{
    Q_OBJECT
public:
    PageHeader(const QString &titulo, const QString &subtitulo, QWidget *accion = nullptr,
               QWidget *padre = nullptr);

    QString titulo() const;
    QString subtitulo() const;
    QWidget *accion() const { return _accion; }

private:
    QLabel *_titulo;
    QLabel *_subtitulo;
    QWidget *_accion;
};

} // namespace tvx
