// The kit's load helper against the fake server: only the newest load reaches the screen, a
// page deleted while its request runs is left alone, and a failure offers "Reintentar".
#include "core/network/api_service.h"
#include "core/services/dispositivo_service.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/estado_carga.h"

#include "con_servidor.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "sesion_de_prueba.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Json listaDeDispositivos(int cuantos)
{
    Json lista = Json::array();
    for (int i = 1; i <= cuantos; ++i)
        lista.push_back(Json{{"id_dispositivo", std::to_string(i)},
                             {"nombre", "Caja"},
                             {"creado_en", "2026-01-10T15:00:00"},
                             {"ultimo_uso_en", nullptr},
                             {"revocado_en", nullptr}});
    return lista;
}

// A page with one list: what each applied answer held goes to `aplicadas`, which outlives it.
class PaginaConCarga : public QWidget
{
public:
    PaginaConCarga(DispositivoService &servicio, QList<qsizetype> &aplicadas)
        : _servicio(servicio), _aplicadas(aplicadas)
    {
        auto *columna = new QVBoxLayout(this);
        estado = new EstadoCarga(new QLabel(u"lista"_s));
        columna->addWidget(estado);
        connect(estado, &EstadoCarga::reintentar, this, [this] { lanzarSinEsperar(cargar()); });
    }

    QCoro::Task<FinCarga> cargar()
    {
        return cargarEnPagina(this, guardia, estado, _servicio.listar(u"e1"_s),
                              [this](QList<DispositivoInfo> lista) {
                                  _aplicadas.append(lista.size());
                                  if (lista.isEmpty())
                                      estado->mostrarVacio(u"Nada todavía."_s);
                              });
    }

    GuardiaCarga guardia;
    EstadoCarga *estado;

private:
    DispositivoService &_servicio;
    QList<qsizetype> &_aplicadas;
};

} // namespace

class TstCargaEnPagina : public QObject
{
    Q_OBJECT
private:
    ConServidor _servidor;
    DispositivoService _servicio; // outlives the pages, whose requests it runs
    QList<qsizetype> _aplicadas;

private slots:
    void init()
    {
        QVERIFY(_servidor.iniciar());
        guardarSesionDePrueba();
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        _aplicadas.clear();
    }
    void cleanup() { _servidor.terminar(); }

    // A slow first answer arriving after a newer one changes nothing, not even the state the
    // newer one chose (here the empty message).
    void laMasNuevaGana()
    {
        _servidor->encolar("GET", "/dispositivos/e1",
                           QList<Respuesta>{Respuesta::json(listaDeDispositivos(3)).conDemora(400ms),
                                            Respuesta::json(Json::array())});
        PaginaConCarga pagina(_servicio, _aplicadas);
        pagina.show();
        auto primera = pagina.cargar();
        QCOMPARE(pagina.estado->estado(), EstadoCarga::Estado::cargando);
        QVERIFY(pagina.guardia.cargando());
        auto segunda = pagina.cargar();
        QCOMPARE(esperar(std::move(segunda)), FinCarga::aplicada);
        QVERIFY(!pagina.guardia.cargando());
        QCOMPARE(esperar(std::move(primera)), FinCarga::descartada);
        QCOMPARE(_aplicadas, QList<qsizetype>{0});
        QCOMPARE(pagina.estado->estado(), EstadoCarga::Estado::vacio);
        QCOMPARE(_servidor->cuenta("/dispositivos/e1", "GET"), 2);
    }

    // The page goes away while its request runs: the answer touches nothing.
    void paginaBorradaDuranteLaEspera()
    {
        _servidor->responder("GET", "/dispositivos/e1",
                             Respuesta::json(listaDeDispositivos(2)).conDemora(200ms));
        auto *pagina = new PaginaConCarga(_servicio, _aplicadas);
        QPointer<EstadoCarga> estado = pagina->estado;
        auto carga = pagina->cargar();
        QVERIFY(_servidor->esperarSolicitudes(1));
        delete pagina;
        QCOMPARE(esperar(std::move(carga)), FinCarga::descartada);
        QVERIFY(_aplicadas.isEmpty());
        QVERIFY(!estado);
    }

    // A failed first load shows its message alone; "Reintentar" loads again and shows the
    // content; a failed reload then keeps that content under its message.
    void errorYReintento()
    {
        const QString sinConexion = u"No se pudo conectar con el servidor. Verifica que el "
                                    u"servidor esté encendido e intenta de nuevo."_s;
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        PaginaConCarga pagina(_servicio, _aplicadas);
        pagina.show();
        QCOMPARE(esperar(pagina.cargar()), FinCarga::fallida);
        QCOMPARE(pagina.estado->estado(), EstadoCarga::Estado::error);
        QCOMPARE(pagina.estado->mensajeError(), sinConexion);
        QVERIFY(!pagina.estado->errorSobreContenido());
        QVERIFY(!pagina.guardia.cargando());
        QVERIFY(_aplicadas.isEmpty());

        ApiService::establecerUrlBaseParaPruebas(_servidor->url());
        _servidor->responder("GET", "/dispositivos/e1", Respuesta::json(listaDeDispositivos(2)));
        pagina.estado->botonReintentar()->click();
        QTRY_COMPARE(_aplicadas, QList<qsizetype>{2});
        QCOMPARE(pagina.estado->estado(), EstadoCarga::Estado::contenido);
        QVERIFY(pagina.estado->contenido()->isVisible());

        _servidor->responder("GET", "/dispositivos/e1", Respuesta::error(500, u"Falla"_s));
        QCOMPARE(esperar(pagina.cargar()), FinCarga::fallida);
        QVERIFY(pagina.estado->errorSobreContenido());
        QVERIFY(pagina.estado->contenido()->isVisible());
        QCOMPARE(_aplicadas, QList<qsizetype>{2});
    }
};

TOVARAL_PRUEBA(TstCargaEnPagina)
#include "tst_carga_en_pagina.moc"
