/*
 * Supplies the parts that dialogs share: a frame with title row, scrolling body and action row,
 * sizes fitted to the app window, yes-or-no questions, and the busy state of a button.
 * armarDialogo comes first and returns the body's column; filaAcciones takes that column and puts
 * the buttons outside the scroll, and cajaSobreAcciones then finds that row to sit above it. Rows,
 * spinner and scroll animation are found again by object name, so a name changed in one place
 * breaks the lookup elsewhere.
 */
#include "core/widgets/dialogos.h"

#include "core/widgets/caja_aviso.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tvx {

namespace {

// The app window that a dialog opens over (a dialog opened from a dialog measures the app's
// window, not its parent dialog).
QSize tamanoVentana(const QWidget *contexto)
{
    // Climbs through nested dialogs to the first window that is not one; a dialog with no parent
    // is measured itself.
    const QWidget *ventana = contexto ? contexto->window() : nullptr;
    while (ventana && qobject_cast<const QDialog *>(ventana) && ventana->parentWidget())
        ventana = ventana->parentWidget()->window();
    if (ventana)
        return ventana->size();
    // With no context the screen's available area is used, and the fixed size only when there is
    // no screen either.
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        return pantalla->availableSize();
    return QSize(1280, 720);
}

// A busy button's spinner, drawn as its icon: it turns by repainting the button, with no layout
// pass. Gone with it, the button gets back its icon, width and accessible name.
class MotorGiro : public QIconEngine
{
public:
    // Each clone shares the one angle that GiroEnBoton advances and reads it at paint time, so a
    // plain repaint shows the next frame; a copied number would freeze the spinner.
    MotorGiro(std::shared_ptr<const int> angulo, QColor color)
        : _angulo(std::move(angulo)), _color(std::move(color))
    {}
    void paint(QPainter *pintor, const QRect &caja, QIcon::Mode, QIcon::State) override
    {
        pintor->drawPixmap(caja, fotogramaGiro(_color, *_angulo, caja.width(), 1.0));
    }
    QPixmap pixmap(const QSize &tamano, QIcon::Mode, QIcon::State) override
    {
        return fotogramaGiro(_color, *_angulo, tamano.width(), 1.0);
    }
    QPixmap scaledPixmap(const QSize &tamano, QIcon::Mode, QIcon::State, qreal escala) override
    {
        // The width is divided by escala to get the side before scaling: 32 at scale 2 asks for a
        // frame of 16 at scale 2.
        return fotogramaGiro(_color, *_angulo, qRound(tamano.width() / escala), escala);
    }
    QIconEngine *clone() const override { return new MotorGiro(_angulo, _color); }

private:
    std::shared_ptr<const int> _angulo;
    QColor _color;
};

// A child of the button it animates: it is found again by its name and destroyed with the button.
// It saves the icon and minimum width before changing either, so a second one on the same button
// would save the spinner as the original icon.
class GiroEnBoton : public QObject
{
public:
    // Must run while the label is still set, since sizeHint() is measured here: a minimum of 80
    // and a hint of 120 hold the button at 120 after the text goes.
    explicit GiroEnBoton(QPushButton *boton)
        : QObject(boton), _boton(boton), _icono(boton->icon()), _anchoMinimo(boton->minimumWidth())
    {
        setObjectName(nombre());
        // The label may give way to the spinner: the button keeps its width.
        boton->setMinimumWidth(qMax(_anchoMinimo, boton->sizeHint().width()));
        const QString variante = boton->property("tvxVariante").toString();
        // A button without the property counts as filled and gets a white spinner.
        const bool sobreFondo = variante.isEmpty() || variante == QLatin1String("lleno") ||
                                variante == QLatin1String("tonal");
        const QColor color = sobreFondo ? QColor(colores::blanco) : QColor(colores::primario);
        boton->setIcon(QIcon(new MotorGiro(_angulo, color)));
        // At 15 degrees a tick, a full turn takes 24 ticks of 40 ms, about 0.96 s.
        _temporizador.setInterval(40);
        QObject::connect(&_temporizador, &QTimer::timeout, this, [this] {
            *_angulo = (*_angulo + 15) % 360;
            _boton->update();
        });
        _temporizador.start();
    }
    // Not in the destructor: a button being destroyed deletes its children too.
    void terminar()
    {
        _boton->setIcon(_icono);
        _boton->setMinimumWidth(_anchoMinimo);
        _boton->setAccessibleName(QString());
        // Deleted at once, not later: a lookup by name right after finds nothing, and the caller's
        // pointer is no longer valid.
        delete this;
    }
    static QString nombre() { return QStringLiteral("tvxGiroEnCurso"); }

private:
    QPushButton *_boton;
    QIcon _icono;
    int _anchoMinimo;
    std::shared_ptr<int> _angulo = std::make_shared<int>(0);
    QTimer _temporizador;
};

} // namespace

QCalendarWidget *crearCalendario(QDialog *dialogo, QDate primerDia, QDate ultimoDia)
{
    auto *calendario = new QCalendarWidget(dialogo);
    calendario->setObjectName(QStringLiteral("calendario"));
    calendario->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    calendario->setFirstDayOfWeek(Qt::Sunday);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setDateRange(primerDia, ultimoDia);
    calendario->setMinimumSize(dialogMaxWidth(dialogo->parentWidget(), 360), 260);
    return calendario;
}

int dialogMaxWidth(const QWidget *contexto, int preferido)
{
    // The floor wins over the window: for 420 preferred, a window 1000 wide gives 420, one of 400
    // gives 352, and one of 260 gives 240 rather than 212.
    return qMax(240, qMin(preferido, tamanoVentana(contexto).width() - 48));
}

int dialogMaxHeight(const QWidget *contexto, int preferido)
{
    return qMax(160, qMin(preferido, tamanoVentana(contexto).height() - 160));
}

QVBoxLayout *armarDialogo(QDialog *dialogo, const QString &titulo)
{
    dialogo->setWindowTitle(titulo);
    auto *marco = new QVBoxLayout(dialogo);
    marco->setContentsMargins(24, 24, 24, 20);
    marco->setSpacing(16);
    auto *fila = new QHBoxLayout;
    fila->setObjectName(QStringLiteral("filaTitulo"));
    fila->setSpacing(6);
    auto *encabezado = crearEtiqueta(titulo, dialogo);
    encabezado->setObjectName(QStringLiteral("titulo"));
    encabezado->setFont(fuente(22, QFont::DemiBold));
    fila->addWidget(encabezado, 1);
    marco->addLayout(fila);
    auto *cuerpo = new CuerpoDialogo(dialogo);
    marco->addWidget(cuerpo, 1);
    return cuerpo->columna();
}

QHBoxLayout *filaTitulo(QDialog *dialogo)
{
    return dialogo->findChild<QHBoxLayout *>(QStringLiteral("filaTitulo"));
}

void agregarJuntoAlTitulo(QDialog *dialogo, QWidget *widget)
{
    QHBoxLayout *fila = filaTitulo(dialogo);
    if (!fila)
        return;
    // Right after the title; the rest of the row stays empty.
    fila->setStretch(0, 0);
    fila->addWidget(widget);
    fila->addStretch(1);
}

QHBoxLayout *filaAcciones(QVBoxLayout *columna)
{
    auto *botones = new QHBoxLayout;
    botones->setObjectName(QStringLiteral("filaAcciones"));
    botones->setSpacing(8);
    botones->addStretch(1);
    // Under a dialog's scrolling body the buttons stay in view, outside it.
    QVBoxLayout *destino = columna;
    // Climbs from the column's widget to its viewport and then to the scrolling body. The buttons
    // move to the outer frame only when columna is that body's own column; otherwise they go at
    // the end of columna.
    if (QWidget *contenido = columna->parentWidget()) {
        QWidget *vista = contenido->parentWidget();
        auto *cuerpo = qobject_cast<CuerpoDialogo *>(vista ? vista->parentWidget() : nullptr);
        if (cuerpo && cuerpo->columna() == columna && cuerpo->parentWidget())
            if (auto *marco = qobject_cast<QVBoxLayout *>(cuerpo->parentWidget()->layout()))
                destino = marco;
    }
    destino->addLayout(botones);
    return botones;
}

CajaAviso *cajaSobreAcciones(QDialog *dialogo)
{
    auto *caja = new CajaAviso(CajaAviso::Tipo::error, dialogo);
    caja->setObjectName(QStringLiteral("errorDialogo"));
    auto *marco = qobject_cast<QVBoxLayout *>(dialogo->layout());
    auto *acciones = dialogo->findChild<QHBoxLayout *>(QStringLiteral("filaAcciones"));
    // With the title at 0, the body at 1 and the actions at 2, the box goes in at 2 and pushes the
    // actions to 3. With no such row in the frame the index is -1 and the box goes last.
    const int indice = marco && acciones ? marco->indexOf(acciones) : -1;
    if (indice >= 0)
        marco->insertWidget(indice, caja);
    else if (marco)
        marco->addWidget(caja);
    return caja;
}

void enfocarAlAbrir(QLineEdit *campo)
{
    // Waits for the next turn of the event loop, so that focus set while the dialog opens does not
    // override it. With campo as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, campo, [campo] {
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
    });
}

namespace {

// Two buttons, "Cancelar" and the action; true only when the action was pressed. Esc, the close
// button and Enter all answer no.
QCoro::Task<bool> preguntar(QWidget *contexto, const QString &titulo, const QString &pregunta,
                            const QString &textoBoton, const QString &nombreObjeto, bool peligrosa)
{
    // Guarded because the dialog is a child of contexto and can be destroyed with it during the
    // wait.
    QPointer<QDialog> dialogo = new QDialog(contexto);
    dialogo->setObjectName(nombreObjeto);
    QVBoxLayout *columna = armarDialogo(dialogo, titulo);
    auto *texto = crearEtiqueta(pregunta, dialogo);
    texto->setObjectName(QStringLiteral("mensaje"));
    colorearEtiqueta(texto, QColor(colores::textoSecundario));
    texto->setFixedWidth(dialogMaxWidth(contexto, peligrosa ? 420 : 360));
    columna->addWidget(texto);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, dialogo);
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    auto *accion = crearBoton(textoBoton, VarianteBoton::lleno, dialogo);
    accion->setObjectName(QStringLiteral("botonConfirmar"));
    if (peligrosa)
        colorearBoton(accion, kRojoPeligro);
    // Enter must not confirm: only a click on the action does.
    cancelar->setAutoDefault(false);
    accion->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(accion, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cancelar);
    botones->addWidget(accion);

    // The reference parameters are read only before this wait; what they refer to may be gone
    // after it.
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    co_return resultado == QDialog::Accepted;
}

} // namespace

QCoro::Task<bool> confirmarEliminar(QWidget *contexto, const QString &titulo, const QString &nombre)
{
    const QString pregunta = QStringLiteral("¿Seguro que deseas eliminar \"%1\"?").arg(nombre);
    co_return co_await preguntar(contexto, titulo, pregunta, QStringLiteral("Eliminar"),
                                 QStringLiteral("tvxConfirmarEliminar"), false);
}

QCoro::Task<bool> confirmarAccion(QWidget *contexto, const QString &titulo, const QString &texto,
                                  const QString &textoBoton)
{
    co_return co_await preguntar(contexto, titulo, texto, textoBoton,
                                 QStringLiteral("tvxConfirmarAccion"), true);
}

void habilitarSinMoverFoco(QWidget *boton, bool habilitado)
{
    const char *const foco = "tvxFocoAlDeshabilitar";
    if (!habilitado && boton->window()->focusWidget() == boton) {
        // Disabled with the focus, the button would pass it on to the next field and the scroll
        // area around would follow it there: it lets go instead and takes it back when enabled.
        boton->setProperty(foco, true);
        boton->clearFocus();
    }
    boton->setEnabled(habilitado);
    // The mark is cleared in either case, but the focus returns only if nothing else in the window
    // took it meanwhile: a field clicked while the button was off keeps it.
    if (habilitado && boton->property(foco).toBool()) {
        boton->setProperty(foco, QVariant());
        if (!boton->window()->focusWidget())
            boton->setFocus(Qt::OtherFocusReason);
    }
}

void botonEnCurso(QPushButton *boton, bool ocupado, const QString &texto,
                  const QString &textoOcupado)
{
    // Looked up before any change: a repeated busy call reuses the running spinner, and a repeated
    // idle call finds none and just sets the text and enabled state again.
    auto *giro = boton->findChild<GiroEnBoton *>(GiroEnBoton::nombre(), Qt::FindDirectChildrenOnly);
    habilitarSinMoverFoco(boton, !ocupado);
    if (!ocupado) {
        if (giro)
            giro->terminar();
        boton->setText(texto);
        return;
    }
    if (!giro)
        giro = new GiroEnBoton(boton);
    boton->setText(textoOcupado);
    // With no label left, it still says what runs.
    boton->setAccessibleName(textoOcupado.isEmpty() ? texto : QString());
}

bool botonMuestraGiro(const QPushButton *boton)
{
    return boton->findChild<GiroEnBoton *>(GiroEnBoton::nombre(), Qt::FindDirectChildrenOnly);
}

void desplazarArriba(QAbstractScrollArea *vista)
{
    if (!vista)
        return;
    QScrollBar *barra = vista->verticalScrollBar();
    const QString nombre = QStringLiteral("tvxDesplazarArriba");
    if (auto *previa = barra->findChild<QPropertyAnimation *>(nombre, Qt::FindDirectChildrenOnly)) {
        // Stopping only schedules the deletion, so the old animation is still a child for now;
        // without its name a later call cannot find it in place of the new one.
        previa->setObjectName(QString());
        previa->stop(); // deletes itself when stopped
    }
    if (barra->value() == barra->minimum())
        return;
    // No start value is given, so it runs from wherever the bar stands now.
    auto *animacion = new QPropertyAnimation(barra, "value", barra);
    animacion->setObjectName(nombre);
    animacion->setDuration(300);
    animacion->setEasingCurve(QEasingCurve::OutCubic);
    animacion->setEndValue(barra->minimum());
    animacion->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tvx
