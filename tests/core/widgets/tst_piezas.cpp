/*
 * Tests the small visual pieces that pages are built from: the card grid, wrapped labels, pills,
 * headers, message bars, icons and painted boxes. Layout tests work out the expected geometry on
 * their own and compare it with what the widgets report once shown. Tests of short-lived widgets
 * hold them through QPointer to see them go. The painting tests either collect the painter's
 * warnings or compare images pixel by pixel.
 */
#include "avisos_de_pintura.h"
#include "core/widgets/active_company_banner.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_pintada.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/mini_tag.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

class TstPiezas : public QObject
{
    Q_OBJECT
private slots:
    void cuadricula_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("columnas");
        // 1000 / 260 gives 3 whole columns; two gaps of 16 leave 968, so each card is about 322.67
        // wide.
        QTest::newRow("1000 / 260") << 1000 << 3;
        // The division gives 0 here, but there is at least one column, and its card takes the full
        // 200.
        QTest::newRow("más estrecha que el mínimo") << 200 << 1;
        // The column count ignores the gap: 520 / 260 is 2, though each card then gets (520 - 16)
        // / 2 = 252, less than the minimum.
        QTest::newRow("justo dos") << 520 << 2;
    }
    void cuadricula()
    {
        QFETCH(int, ancho);
        QFETCH(int, columnas);
        QList<QWidget *> tarjetas;
        // Unequal heights make a row's height depend on its tallest card and show whether shorter
        // cards are stretched.
        QList<int> altos = {80, 120, 60, 90, 70};
        for (int alto : altos) {
            auto *tarjeta = new QWidget;
            tarjeta->setFixedHeight(alto);
            tarjetas.append(tarjeta);
        }
        ResponsiveCardGrid cuadricula(tarjetas, 260);
        // The grid's height follows from its width, so it is asked for before resizing.
        cuadricula.resize(ancho, cuadricula.heightForWidth(ancho));
        cuadricula.show();

        const double anchoTarjeta = (ancho - (columnas - 1) * 16.0) / columnas;
        QCOMPARE(ResponsiveCardGrid::columnasPara(ancho, 260), columnas);
        QCOMPARE(ResponsiveCardGrid::anchoTarjetaPara(ancho, 260, 16), anchoTarjeta);
        // The cards may get their geometry only when events run, so the checks below wait for a
        // first width.
        QTRY_VERIFY(tarjetas.first()->width() > 0);
        int altoFila = 0;
        int y = 0;
        for (int i = 0; i < tarjetas.size(); ++i) {
            const QRect g = tarjetas.at(i)->geometry();
            const int columna = i % columnas;
            // A new row starts below the tallest card of the previous one plus the gap. With three
            // columns the first row is 120 high, so the second begins at 136.
            if (columna == 0 && i > 0) {
                y += altoFila + 16;
                altoFila = 0;
            }
            // Widgets have whole-pixel geometry while the computed width can be fractional, hence
            // the tolerance of one pixel.
            QVERIFY2(qAbs(g.width() - anchoTarjeta) <= 1.0, qPrintable(QString::number(g.width())));
            QVERIFY(qAbs(g.x() - columna * (anchoTarjeta + 16)) <= 1.0);
            QCOMPARE(g.y(), y);
            QCOMPARE(g.height(), altos.at(i)); // each card keeps its own height
            altoFila = qMax(altoFila, g.height());
        }
        // No gap follows the last row: with three columns the total is 136 + 90 = 226.
        QCOMPARE(cuadricula.heightForWidth(ancho), y + altoFila);
    }

    // Cards that may grow take their cell, within their own maximum, and wrap to its width.
    void cuadriculaConTarjetasQueCrecen()
    {
        auto *texto = new QWidget;
        auto *columna = new QVBoxLayout(texto);
        // The replacement turns 40 letters into ten short words, giving the label places to wrap.
        columna->addWidget(crearEtiqueta(QString(40, u'a').replace(u"aaaa"_s, u"aaa "_s)));
        auto *angosta = new QWidget;
        angosta->setMaximumWidth(100);
        ResponsiveCardGrid cuadricula({texto, angosta}, 200);
        cuadricula.resize(440, cuadricula.heightForWidth(440));
        cuadricula.show();
        QTRY_VERIFY(texto->width() > 0);
        // Two columns fit in 440, and (440 - 16) / 2 = 212.
        QCOMPARE(texto->width(), 212);
        QCOMPARE(texto->height(), texto->heightForWidth(212));
        QCOMPARE(angosta->width(), 100);
        // The second cell starts at 212 + 16 = 228; the card limited to 100 stays at its left edge
        // instead of being centred.
        QCOMPARE(angosta->x(), 228);
    }

    // A wrapped label keeps its height per width, and forgets it when what it depends on
    // changes.
    void etiquetaRecuerdaSuAltoMientrasNoCambie()
    {
        QLabel *etiqueta = crearEtiqueta(u"una dos tres cuatro cinco seis siete ocho"_s);
        // At 2000 pixels the text fits on one line, which gives the base height for the
        // comparisons below.
        const int unaLinea = etiqueta->heightForWidth(2000);
        const int varias = etiqueta->heightForWidth(60);
        QVERIFY(varias > unaLinea);
        QCOMPARE(etiqueta->heightForWidth(60), varias);
        etiqueta->setText(u"una"_s);
        // The same width was asked for with the longer text, so a height kept past setText would
        // show up here as the old, taller value.
        QCOMPARE(etiqueta->heightForWidth(60), unaLinea);
        QFont grande = etiqueta->font();
        grande.setPointSize(grande.pointSize() * 3);
        etiqueta->setFont(grande);
        QVERIFY(etiqueta->heightForWidth(60) > unaLinea);
        const int sinMargen = etiqueta->heightForWidth(2000);
        etiqueta->setContentsMargins(0, 10, 0, 10);
        // The 10 pixels above and 10 below add exactly 20, so a change of margins must also drop
        // the remembered height.
        QCOMPARE(etiqueta->heightForWidth(2000), sinMargen + 20);
        delete etiqueta;
    }

    // A narrow pill cuts a long text and shows the whole of it as its tooltip; a chip never
    // cuts. Both take the width of what they show and follow a new text.
    void pildorasConIcono()
    {
        const QString largo = u"Nissan Versa Sense 1.6L automático 2015-2019 · Tsuru"_s;
        MiniTag tag(Icono::camion, largo);
        QVERIFY(tag.texto().endsWith(u'…'));
        // Without its final ellipsis the shown text must be an exact beginning of the full one.
        QVERIFY(largo.startsWith(tag.texto().chopped(1)));
        QCOMPARE(tag.toolTip(), largo);
        QVERIFY(tag.sizeHint().width() <= MiniTag::anchoMaximo);
        // The lower bound catches a cut that is too eager: the pill must use nearly all the width
        // it is allowed.
        QVERIFY(tag.sizeHint().width() > MiniTag::anchoMaximo - 20);
        tag.establecerTexto(u"Kit"_s);
        QCOMPARE(tag.texto(), u"Kit"_s);
        // The tooltip exists only while text is cut, so the one from the long text must be
        // cleared.
        QVERIFY(tag.toolTip().isEmpty());
        QVERIFY(tag.sizeHint().width() < MiniTag::anchoMaximo / 2);

        InfoChip chip(Icono::caja, largo);
        QCOMPARE(chip.texto(), largo);
        QVERIFY(chip.sizeHint().width() > MiniTag::anchoMaximo);
        const int ancho = chip.sizeHint().width();
        chip.establecerTexto(largo + largo);
        QVERIFY(chip.sizeHint().width() > ancho);
    }

    void piezasDePagina()
    {
        auto *accion = new QPushButton(QStringLiteral("Nuevo"));
        PageHeader encabezado(QStringLiteral("Clientes"), QStringLiteral("<b>Directorio</b>"),
                              accion);
        QCOMPARE(encabezado.titulo(), QStringLiteral("Clientes"));
        QCOMPARE(encabezado.accion(), accion);
        QCOMPARE(accion->parentWidget(), &encabezado);
        // Relies on the title being the first label that findChildren returns; another label
        // placed before it would be measured instead.
        const QFont titulo = encabezado.findChildren<QLabel *>().first()->font();
        QCOMPARE(titulo.pixelSize(), 24);
        QCOMPARE(titulo.weight(), QFont::ExtraBold);

        ActiveCompanyBanner banner(QStringLiteral("Refaccionaria <i>Sur</i>"));
        QCOMPARE(banner.texto(), QStringLiteral("Empresa activa: Refaccionaria <i>Sur</i>"));

        EmptyStateCard vacia(QStringLiteral("No hay clientes."));
        QCOMPARE(vacia.mensaje(), QStringLiteral("No hay clientes."));

        auto *hijo = new QLabel;
        SectionCard tarjeta(hijo);
        QCOMPARE(hijo->parentWidget(), &tarjeta);
        QCOMPARE(tarjeta.layout()->contentsMargins(), QMargins(18, 18, 18, 18));

        // Names may contain markup characters, as the strings above do, and plain text format
        // shows them as typed. Labels that carry a picture are left out of the check.
        for (QWidget *w : {static_cast<QWidget *>(&encabezado), static_cast<QWidget *>(&banner),
                           static_cast<QWidget *>(&vacia)}) {
            for (QLabel *etiqueta : w->findChildren<QLabel *>()) {
                if (etiqueta->pixmap().isNull())
                    QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
            }
        }
    }

    void barraDeMensaje_data()
    {
        QTest::addColumn<TipoMensaje>("tipo");
        QTest::addColumn<QColor>("color");
        QTest::newRow("error") << TipoMensaje::error << QColor(0xFFEF4444);
        QTest::newRow("éxito") << TipoMensaje::exito << QColor(0xFF22C55E);
        QTest::newRow("aviso") << TipoMensaje::aviso << QColor(0xFFF59E0B);
    }
    void barraDeMensaje()
    {
        QFETCH(TipoMensaje, tipo);
        QFETCH(QColor, color);
        QWidget pagina;
        pagina.resize(800, 600);
        pagina.show();
        // The duration is short to keep the test quick. The checks up to QTRY_VERIFY don't run the
        // event loop, so the bar can't time out in the middle of them.
        QPointer<BarraMensaje> barra = mostrarMensaje(&pagina, QStringLiteral("<b>Listo</b>"), tipo,
                                                      std::chrono::milliseconds(300));
        QVERIFY(barra);
        QCOMPARE(barra->fondo(), color);
        QCOMPARE(barra->texto(), QStringLiteral("<b>Listo</b>"));
        for (QLabel *etiqueta : barra->findChildren<QLabel *>())
            QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
        QVERIFY(barra->isVisible());
        // A child's geometry is relative to its parent, so it can be compared directly with the
        // page's height.
        QVERIFY(barra->geometry().bottom() < pagina.height()); // inside its page, at the bottom
        QVERIFY(barra->geometry().top() > pagina.height() / 2);
        QCOMPARE(barraActual(&pagina), barra.data());
        QTRY_VERIFY(!barra); // hides itself after its duration
        QVERIFY(!barraActual(&pagina));
    }

    void unaBarraALaVezYMuereConSuPagina()
    {
        // Allocated on the heap because the test deletes the page itself before the end.
        auto *pagina = new QWidget;
        pagina->show();
        QVERIFY(!mostrarMensaje(nullptr, QStringLiteral("x"), TipoMensaje::error));
        QPointer<BarraMensaje> primera =
            mostrarMensaje(pagina, QStringLiteral("uno"), TipoMensaje::error);
        QPointer<BarraMensaje> segunda =
            mostrarNotificacion(pagina, QStringLiteral("Stock crítico"), QStringLiteral("Quedan 2"),
                                Icono::advertencia, QColor(0xFFEF4444), std::chrono::seconds(6));
        // The new bar is the current one at once, even if the replaced one is still waiting to be
        // deleted.
        QCOMPARE(barraActual(pagina), segunda.data());
        QCOMPARE(segunda->titulo(), QStringLiteral("Stock crítico"));
        QCOMPARE(segunda->texto(), QStringLiteral("Quedan 2"));
        QTRY_VERIFY(!primera);
        // The second bar was given six seconds, so it vanishes here because its page is deleted
        // and not because its time ran out.
        delete pagina;
        QVERIFY(!segunda);
    }

    // An icon asked for at no size (a tool button squeezed to less than its padding, a first
    // paint before its layout) gives an empty picture: never a painter begun on an empty
    // pixmap, whose warnings flooded the console.
    void iconoSinTamanoNoPinta_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("sin tamaño") << QSize(0, 0);
        // Padding of 8 on both sides needs 16 pixels, so a 6-pixel button leaves nothing for the
        // icon.
        QTest::newRow("más chico que su relleno") << QSize(6, 6);
    }

    void iconoSinTamanoNoPinta()
    {
        QFETCH(QSize, tamano);
        aplicarTema(*qApp);
        // Created before anything is drawn, so that warnings from the direct calls and from the
        // window both count in the final check.
        tvx::test::AvisosDePintura vigilancia;
        QVERIFY(pixmapIcono(Icono::caja, 0, QColor(Qt::white), 1.5).isNull());
        QVERIFY(icono(Icono::editar).pixmap(QSize(0, 0)).isNull());
        QVERIFY(fotogramaGiro(QColor(Qt::white), 90, 0, 1.5).isNull());

        QWidget ventana;
        auto *boton = new QToolButton(&ventana);
        boton->setIcon(icono(Icono::eliminar));
        boton->setIconSize(QSize(20, 20));
        boton->setStyleSheet(QStringLiteral("padding: 8px;"));
        boton->setFixedSize(tamano);
        ventana.resize(100, 60);
        ventana.show();
        // grab renders the window straight away, so the button is painted before the warnings are
        // read.
        ventana.grab();
        QCOMPARE(tvx::test::AvisosDePintura::avisos(), QStringList());
    }

    // A repaint of part of a box (a region of several rectangles, as a list row's changed texts
    // give) draws exactly those pixels of the whole box, and leaves the painter's clip as it was.
    void cajaPintadaPorPartes()
    {
        const QRect caja(10, 10, 200, 160);
        // A solid fill, a translucent line and a corner radius of 18 give pixels that are easy to
        // tell apart in the checks below.
        const EstiloCaja estilo{QColor(colores::interior), colorConOpacidad(colores::rojo, 0.30),
                                18};
        const QColor fuera(0xFF00FF00); // marks what was not painted
        QImage entera(240, 200, QImage::Format_ARGB32_Premultiplied);
        entera.fill(fuera);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&entera);
            pintarCaja(p, QRegion(entera.rect()), caja, estilo);
        }
        QCOMPARE(entera.pixelColor(100, 90), estilo.fondo);
        // This point is inside the rectangle but about 23 pixels from the corner's centre, beyond
        // the radius of 18.
        QCOMPARE(entera.pixelColor(11, 11), fuera);         // outside the rounded corner
        QVERIFY(entera.pixelColor(10, 90) != estilo.fondo); // the line
        QVERIFY(entera.pixelColor(10, 90) != fuera);

        // The first rectangle covers the rounded top left corner, and the second runs past the
        // box's right and bottom edges, so both curves and outside areas are included.
        const QRegion partes = QRegion(0, 0, 60, 40) + QRegion(150, 100, 80, 90);
        QImage partida(entera.size(), entera.format());
        partida.fill(fuera);
        {
            QPainter p(&partida);
            // This clip holds both parts entirely, as the second one ends at x = 229. It therefore
            // doesn't alter the drawing and only has to be found unchanged afterwards.
            p.setClipRect(QRect(0, 0, 230, 200));
            pintarCaja(p, partes, caja, estilo);
            QVERIFY(p.hasClipping());
            QCOMPARE(p.clipBoundingRect().toRect(), QRect(0, 0, 230, 200));
        }
        // Inside the parts each pixel must match the full drawing, corners and line included;
        // elsewhere the marker colour must remain. The first difference ends the test and reports
        // its coordinates.
        for (int y = 0; y < entera.height(); ++y) {
            for (int x = 0; x < entera.width(); ++x) {
                const QColor esperado =
                    partes.contains(QPoint(x, y)) ? entera.pixelColor(x, y) : fuera;
                if (partida.pixelColor(x, y) != esperado)
                    QFAIL(qPrintable(u"(%1, %2)"_s.arg(x).arg(y)));
            }
        }
    }
};

TOVARAL_PRUEBA(TstPiezas)
#include "tst_piezas.moc"
