#include "core/widgets/dialogos.h"

#include "core/widgets/tema.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tvx {

namespace {

// The app window that a dialog opens over (a dialog opened from a dialog measures the app's
// window, not its parent dialog).
QSize tamanoVentana(const QWidget *contexto)
{
    const QWidget *ventana = contexto ? contexto->window() : nullptr;
    while (ventana && qobject_cast<const QDialog *>(ventana) && ventana->parentWidget())
        ventana = ventana->parentWidget()->window();
    if (ventana)
        return ventana->size();
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        return pantalla->availableSize();
    return QSize(1280, 720);
}

} // namespace

int dialogMaxWidth(const QWidget *contexto, int preferido)
{
    return qMax(240, qMin(preferido, tamanoVentana(contexto).width() - 48));
}

int dialogMaxHeight(const QWidget *contexto, int preferido)
{
    return qMax(160, qMin(preferido, tamanoVentana(contexto).height() - 160));
}

QVBoxLayout *armarDialogo(QDialog *dialogo, const QString &titulo)
{
    dialogo->setWindowTitle(titulo);
    auto *columna = new QVBoxLayout(dialogo);
    columna->setContentsMargins(24, 24, 24, 20);
    columna->setSpacing(16);
    auto *encabezado = crearEtiqueta(titulo, dialogo);
    encabezado->setObjectName(QStringLiteral("titulo"));
    encabezado->setFont(fuente(22, QFont::DemiBold));
    columna->addWidget(encabezado);
    return columna;
}

QHBoxLayout *filaAcciones(QVBoxLayout *columna)
{
    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch(1);
    columna->addLayout(botones);
    return botones;
}

void enfocarAlAbrir(QLineEdit *campo)
{
    QTimer::singleShot(0, campo, [campo] {
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
    });
}

QCoro::Task<bool> confirmarEliminar(QWidget *contexto, const QString &tipo, const QString &nombre)
{
    QPointer<QDialog> dialogo = new QDialog(contexto);
    dialogo->setObjectName(QStringLiteral("tvxConfirmarEliminar"));
    QVBoxLayout *columna = armarDialogo(dialogo, QStringLiteral("Eliminar ") + tipo);
    auto *texto = crearEtiqueta(
        QStringLiteral("¿Seguro que deseas eliminar \"") + nombre + QStringLiteral("\"?"), dialogo);
    texto->setObjectName(QStringLiteral("mensaje"));
    colorearEtiqueta(texto, QColor(colores::textoSecundario));
    texto->setFixedWidth(dialogMaxWidth(contexto, 360));
    columna->addWidget(texto);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, dialogo);
    auto *eliminar = crearBoton(QStringLiteral("Eliminar"), VarianteBoton::lleno, dialogo);
    // Enter must not delete: only a click on "Eliminar" does.
    cancelar->setAutoDefault(false);
    eliminar->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(eliminar, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cancelar);
    botones->addWidget(eliminar);

    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    co_return resultado == QDialog::Accepted;
}

void desplazarArriba(QAbstractScrollArea *vista)
{
    if (!vista)
        return;
    QScrollBar *barra = vista->verticalScrollBar();
    const QString nombre = QStringLiteral("tvxDesplazarArriba");
    if (auto *previa = barra->findChild<QPropertyAnimation *>(nombre, Qt::FindDirectChildrenOnly)) {
        previa->setObjectName(QString());
        previa->stop(); // deletes itself when stopped
    }
    if (barra->value() == barra->minimum())
        return;
    auto *animacion = new QPropertyAnimation(barra, "value", barra);
    animacion->setObjectName(nombre);
    animacion->setDuration(300);
    animacion->setEasingCurve(QEasingCurve::OutCubic);
    animacion->setEndValue(barra->minimum());
    animacion->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tvx

