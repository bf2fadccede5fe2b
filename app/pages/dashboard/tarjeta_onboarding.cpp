/*
 * Turns a snapshot of onboarding flags into a card of steps: pasosDe lists the steps in screen
 * order, the constructor counts the finished ones for the progress label and adds one FilaPaso per
 * step. An open row hands its section to the abrirSeccion callback on a click or key, while the
 * close button runs the ocultar callback. The card neither navigates nor hides itself, as both are
 * left to those callbacks. Nothing is refreshed after construction, so a changed state needs a new
 * card.
 */
#include "pages/dashboard/tarjeta_onboarding.h"

#include "core/navigation/seccion.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

namespace {

// completado decides whether the row is open. esencial matters only while the row is open, where a
// false value adds the "opcional" chip.
struct PasoOnboarding
{
    QString titulo;
    QString descripcion;
    Icono icono;
    bool completado;
    bool esencial;
    Seccion seccion;
};

// The list order is the order on screen, and its size is the total in the progress label, so a
// step added here shows up in both without touching the constructor.
QList<PasoOnboarding> pasosDe(const EstadoOnboarding &estado)
{
    return {
        {QStringLiteral("Agrega tu primer producto"),
         QStringLiteral("Sin productos en tu catálogo, no puedes vender todavía."), Icono::caja,
         estado.tieneProductos, true, Seccion::catalogo},
        {QStringLiteral("Registra tu primer cliente"),
         QStringLiteral("Útil para cotizaciones, crédito, y facturación — no es obligatorio para "
                        "vender de contado."),
         Icono::personas, estado.tieneClientes, false, Seccion::clientes},
        {QStringLiteral("Realiza tu primera venta"),
         QStringLiteral("El corazón del sistema — pruébalo con un producto real."),
         Icono::puntoDeVenta, estado.tieneVentas, true, Seccion::ventas},
        {QStringLiteral("Invita a tu equipo"),
         QStringLiteral("Da de alta a tus cajeros o almacenistas con su propio acceso."),
         Icono::agregarPersona, estado.tieneEquipo, false, Seccion::usuarios},
        {QStringLiteral("Activa la facturación electrónica"),
         QStringLiteral("Solo si necesitas emitir CFDI a tus clientes — puedes hacerlo después."),
         Icono::recibo, estado.tieneDatosFiscales, false, Seccion::facturacion},
    };
}

// The pixmap is drawn at the parent's device pixel ratio to stay sharp on scaled screens, or at
// 1.0 without a parent. The label's fixed size is in logical pixels, so the layout is the same at
// each scale.
QLabel *etiquetaIcono(Icono icono, int tamano, QRgb color, QWidget *padre)
{
    auto *etiqueta = new QLabel(padre);
    etiqueta->setPixmap(pixmapIcono(icono, tamano, QColor::fromRgba(color),
                                    padre ? padre->devicePixelRatioF() : 1.0));
    etiqueta->setFixedSize(tamano, tamano);
    return etiqueta;
}

// One step; an open step reacts to a click (or Enter/Space when focused) anywhere on the row.
class FilaPaso : public QFrame
{
public:
    FilaPaso(const PasoOnboarding &paso, std::function<void(Seccion)> abrirSeccion, QWidget *padre)
        : QFrame(padre), _seccion(paso.seccion), _abrir(std::move(abrirSeccion)),
          _abierto(!paso.completado)
    {
        setObjectName(QStringLiteral("filaPaso"));
        setProperty("completado", paso.completado);
        setAccessibleName(paso.titulo);
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(8, 8, 8, 8);
        fila->setSpacing(10);

        if (paso.completado)
            fila->addWidget(etiquetaIcono(Icono::exito, 20, colores::exito, this), 0, Qt::AlignTop);
        else
            fila->addWidget(etiquetaIcono(Icono::circuloVacio, 20, colores::gris, this), 0,
                            Qt::AlignTop);
        fila->addWidget(etiquetaIcono(paso.icono, 18, colores::textoSecundario, this), 0,
                        Qt::AlignTop);

        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *lineaTitulo = new QHBoxLayout;
        lineaTitulo->setSpacing(8);
        auto *titulo = new EtiquetaRecortada(paso.titulo, this);
        titulo->setObjectName(QStringLiteral("tituloPaso"));
        QFont fuenteTitulo = fuente(13, QFont::DemiBold);
        // A finished step loses its bold weight and is struck through in grey, so the open ones
        // stand out.
        if (paso.completado) {
            fuenteTitulo.setWeight(QFont::Normal);
            fuenteTitulo.setStrikeOut(true);
            colorearEtiqueta(titulo, QColor::fromRgba(colores::gris));
        }
        titulo->setFont(fuenteTitulo);
        // Its natural width when there is room (the chip follows it), cut when there is not.
        titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        lineaTitulo->addWidget(titulo);
        // Only an open, non-essential step gets the chip: with no customers yet the customer step
        // shows it, the first sale does not because it is essential, and a finished team step does
        // not because it is done.
        if (!paso.completado && !paso.esencial) {
            auto *chip = new QLabel(QStringLiteral("opcional"), this);
            chip->setObjectName(QStringLiteral("chipOpcional"));
            chip->setFont(fuente(11, QFont::DemiBold));
            darAspecto(chip, {.fondo = QColor(Qt::transparent),
                              .texto = QColor(colores::gris),
                              .borde = QColor(colores::gris),
                              .radio = 9,
                              .rellenoV = 1,
                              .rellenoH = 8});
            lineaTitulo->addWidget(chip, 0, Qt::AlignVCenter);
        }
        // Takes up the spare width, so the chip stays next to the title instead of drifting to the
        // right edge.
        lineaTitulo->addStretch(1);
        textos->addLayout(lineaTitulo);
        if (!paso.completado) {
            auto *descripcion = crearEtiqueta(paso.descripcion, this);
            descripcion->setObjectName(QStringLiteral("descripcionPaso"));
            descripcion->setFont(fuente(12));
            colorearEtiqueta(descripcion, QColor::fromRgba(colores::gris));
            textos->addWidget(descripcion);
        }
        fila->addLayout(textos, 1);

        // A finished row keeps the default focus policy of a frame, which is none, so Tab skips it
        // and it shows neither arrow nor hand cursor.
        if (_abierto) {
            fila->addWidget(etiquetaIcono(Icono::chevronDerecha, 18, colores::gris, this), 0,
                            Qt::AlignVCenter);
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }

protected:
    // Acts on release inside the row, so dragging out before letting go cancels the click. The
    // base handler still runs on this row after the callback returns, so the callback has to leave
    // the row alive until then.
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
            activar();
        QFrame::mouseReleaseEvent(evento);
    }

    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter ||
            evento->key() == Qt::Key_Space) {
            // Returning without the base handler keeps the key accepted; otherwise it would travel
            // on to the parent widgets.
            activar();
            return;
        }
        QFrame::keyPressEvent(evento);
    }

private:
    void activar()
    {
        // Mouse and keyboard both end here, so this one check keeps finished rows inert. The
        // second half matters because calling an empty std::function throws.
        if (_abierto && _abrir)
            _abrir(_seccion);
    }

    Seccion _seccion;
    std::function<void(Seccion)> _abrir;
    bool _abierto;
};

} // namespace

TarjetaOnboarding::TarjetaOnboarding(const EstadoOnboarding &estado,
                                     std::function<void(Seccion)> abrirSeccion,
                                     std::function<void()> ocultar, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tarjetaOnboarding"));
    marcarComoTarjeta(this);
    const QList<PasoOnboarding> pasos = pasosDe(estado);
    int hechos = 0;
    // With products and a first sale but nothing else, hechos ends at 2 and the label reads "2/5".
    for (const PasoOnboarding &paso : pasos)
        hechos += paso.completado ? 1 : 0;

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(18, 14, 12, 14);
    columna->setSpacing(6);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(10);
    encabezado->addWidget(etiquetaIcono(Icono::cohete, 22, colores::primario, this));
    auto *titulo = crearEtiqueta(QStringLiteral("¡Bienvenido! Primeros pasos"), this);
    titulo->setFont(fuente(16, QFont::ExtraBold));
    encabezado->addWidget(titulo, 1);
    _progreso = new QLabel(QString::number(hechos) + u'/' + QString::number(pasos.size()), this);
    _progreso->setObjectName(QStringLiteral("progresoOnboarding"));
    _progreso->setFont(fuente(12));
    colorearEtiqueta(_progreso, QColor::fromRgba(colores::gris));
    encabezado->addWidget(_progreso);
    auto *cerrar = new QToolButton(this);
    cerrar->setObjectName(QStringLiteral("ocultarOnboarding"));
    cerrar->setIcon(icono(Icono::cerrar));
    cerrar->setToolTip(QStringLiteral("Ocultar"));
    cerrar->setAccessibleName(QStringLiteral("Ocultar"));
    // ocultar is moved into the connection because nothing else uses it. An empty callback leaves
    // the button without effect.
    connect(cerrar, &QToolButton::clicked, this, [ocultar = std::move(ocultar)] {
        if (ocultar)
            ocultar();
    });
    encabezado->addWidget(cerrar);
    columna->addLayout(encabezado);

    auto *linea = crearEtiqueta(
        QStringLiteral("Esto es lo que normalmente configura un negocio nuevo antes de operar el "
                       "día a día."),
        this);
    linea->setFont(fuente(13));
    colorearEtiqueta(linea, QColor::fromRgba(colores::gris));
    columna->addWidget(linea);

    // abrirSeccion is copied into each row, not moved, because the next turn of the loop still
    // needs it.
    for (const PasoOnboarding &paso : pasos)
        columna->addWidget(new FilaPaso(paso, abrirSeccion, this));
}

// Reads the label itself, so it gives exactly what the user sees.
QString TarjetaOnboarding::textoProgreso() const
{
    return _progreso->text();
}

} // namespace tvx
