/*
 * Placeholder pages that show a title and a notice that the function is not available, with one
 * button to leave. PaginaPendiente lays out the shared centred column, and each derived
 * constructor slips its own button into that column by index, so the base's item order is a
 * contract between them. The two "Volver" buttons pop the navigator, while the PIN page's link
 * runs the callback it was given. The free functions at the end push a new page on the navigator
 * and ignore their widget argument.
 */
#include "pages/auth/paginas_pendientes.h"

#include "core/navigation/navegador.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

// Leaves four layout items: stretch 0, title 1, notice 2, stretch 3. Derived pages insert at index
// 3, so adding or removing an item here moves their buttons.
PaginaPendiente::PaginaPendiente(const QString &titulo, QWidget *parent)
    : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    columna->addStretch(1);
    auto *encabezado = new QLabel(titulo, this);
    encabezado->setObjectName(QStringLiteral("tituloPendiente"));
    QFont fuente = encabezado->font();
    fuente.setPixelSize(22);
    fuente.setBold(true);
    encabezado->setFont(fuente);
    encabezado->setAlignment(Qt::AlignCenter);
    columna->addWidget(encabezado);
    auto *aviso = new QLabel(QStringLiteral("Esta función aún no está disponible en esta versión."),
                             this);
    aviso->setAlignment(Qt::AlignCenter);
    columna->addWidget(aviso);
    columna->addStretch(1);
    setLayout(columna);
}

RecuperarPasswordPage::RecuperarPasswordPage(QWidget *parent)
    : PaginaPendiente(QStringLiteral("Recuperar contraseña"), parent)
{
    auto *volver = new QPushButton(QStringLiteral("Volver"), this);
    connect(volver, &QPushButton::clicked, this, [] { navegador().pop(); });
    // Index 3 is the closing stretch, so the button lands just under the notice and stays in the
    // centred block. The cast holds because the base constructor installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(3, volver, 0, Qt::AlignCenter);
}

RegistroPage::RegistroPage(AlIniciarSesion onLogin, QWidget *parent)
    : PaginaPendiente(QStringLiteral("Registra tu refaccionaria"), parent)
    , _onLogin(std::move(onLogin))
{
    auto *volver = new QPushButton(QStringLiteral("Volver"), this);
    connect(volver, &QPushButton::clicked, this, [] { navegador().pop(); });
    static_cast<QVBoxLayout *>(layout())->insertWidget(3, volver, 0, Qt::AlignCenter);
}

PinLoginPage::PinLoginPage(QString idDispositivo, QString secreto, QString nombre,
                           AlIniciarSesion onLogin, std::function<void()> onOlvidar,
                           QWidget *parent)
    : PaginaPendiente(nombre, parent)
    , _idDispositivo(std::move(idDispositivo))
    , _secreto(std::move(secreto))
    , _onLogin(std::move(onLogin))
{
    setObjectName(QStringLiteral("PinLoginPage"));
    auto *enlace = new QPushButton(QStringLiteral("Usar email y contraseña"), this);
    enlace->setObjectName(QStringLiteral("enlaceEmail"));
    aplicarVariante(enlace, VarianteBoton::texto);
    connect(enlace, &QPushButton::clicked, this, [onOlvidar] {
        // Calling an empty std::function throws, so a page made without the callback has a link
        // that does nothing.
        if (onOlvidar)
            onOlvidar();
    });
    static_cast<QVBoxLayout *>(layout())->insertWidget(3, enlace, 0, Qt::AlignCenter);
}

void abrirPaginaRegistro(QWidget *, AlIniciarSesion onLogin)
{
    navegador().push(new RegistroPage(std::move(onLogin)));
}

void abrirPaginaRecuperacion(QWidget *)
{
    navegador().push(new RecuperarPasswordPage());
}

} // namespace tvx
