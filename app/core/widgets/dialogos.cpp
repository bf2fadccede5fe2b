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
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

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

// Emits once per dialog, on a later turn of the event loop, whether the dialog finished or was
// destroyed first; so the waiting coroutine never resumes inside a destructor.
class RelevoDialogo : public QObject
{
    Q_OBJECT
public:
    explicit RelevoDialogo(QDialog *dialogo)
    {
        connect(
            dialogo, &QDialog::finished, this, [this](int r) { emit terminado(r); },
            Qt::QueuedConnection);
        connect(
            dialogo, &QObject::destroyed, this, [this] { emit terminado(QDialog::Rejected); },
            Qt::QueuedConnection);
    }
signals:
    void terminado(int resultado);
};

} // namespace

int dialogMaxWidth(const QWidget *contexto, int preferido)
{
    return qMax(240, qMin(preferido, tamanoVentana(contexto).width() - 48));
}

int dialogMaxHeight(const QWidget *contexto, int preferido)
{
    return qMax(160, qMin(preferido, tamanoVentana(contexto).height() - 160));
}

QCoro::Task<int> esperarDialogo(QDialog *dialogo)
{
    if (!dialogo)
        co_return QDialog::Rejected;
    auto relevo = std::make_unique<RelevoDialogo>(dialogo);
    auto espera = qCoro(relevo.get(), &RelevoDialogo::terminado);
    dialogo->open();
    co_return co_await std::move(espera);
}

namespace {

// Two buttons, "Cancelar" and the action; true only when the action was pressed. Esc, the close
// button and Enter all answer no.
QCoro::Task<bool> preguntar(QWidget *contexto, const QString &titulo, const QString &pregunta,
                            const QString &textoBoton, const QString &nombreObjeto, bool peligrosa)
{
    QPointer<QDialog> dialogo = new QDialog(contexto);
    dialogo->setWindowTitle(titulo);
    dialogo->setObjectName(nombreObjeto);

    auto *columna = new QVBoxLayout(dialogo);
    columna->setContentsMargins(24, 24, 24, 20);
    columna->setSpacing(16);
    auto *encabezado = crearEtiqueta(titulo, dialogo);
    encabezado->setObjectName(QStringLiteral("titulo"));
    encabezado->setFont(fuente(22, QFont::DemiBold));
    auto *texto = crearEtiqueta(pregunta, dialogo);
    texto->setObjectName(QStringLiteral("mensaje"));
    colorearEtiqueta(texto, QColor(colores::textoSecundario));
    texto->setFixedWidth(dialogMaxWidth(contexto, peligrosa ? 420 : 360));
    columna->addWidget(encabezado);
    columna->addWidget(texto);

    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch(1);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, dialogo);
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    auto *accion = crearBoton(textoBoton, VarianteBoton::lleno, dialogo);
    accion->setObjectName(QStringLiteral("botonConfirmar"));
    if (peligrosa)
        accion->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                  .arg(QColor(kRojoPeligro).name()));
    // Enter must not confirm: only a click on the action does.
    cancelar->setAutoDefault(false);
    accion->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(accion, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cancelar);
    botones->addWidget(accion);
    columna->addLayout(botones);

    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    co_return resultado == QDialog::Accepted;
}

} // namespace

QCoro::Task<bool> confirmarEliminar(QWidget *contexto, const QString &tipo, const QString &nombre)
{
    co_return co_await preguntar(contexto, QStringLiteral("Eliminar ") + tipo,
                                 QStringLiteral("¿Seguro que deseas eliminar \"") + nombre +
                                     QStringLiteral("\"?"),
                                 QStringLiteral("Eliminar"), QStringLiteral("tvxConfirmarEliminar"),
                                 false);
}

QCoro::Task<bool> confirmarAccion(QWidget *contexto, const QString &titulo, const QString &texto,
                                  const QString &textoBoton)
{
    co_return co_await preguntar(contexto, titulo, texto, textoBoton,
                                 QStringLiteral("tvxConfirmarAccion"), true);
}

void botonEnCurso(QPushButton *boton, bool ocupado, const QString &texto)
{
    boton->setEnabled(!ocupado);
    boton->setText(ocupado ? QStringLiteral("…") : texto);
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

#include "dialogos.moc"
