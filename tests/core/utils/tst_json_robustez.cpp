// Malformed input must decode or throw ErrorDecodificacion; never crash (runs under sanitizers).
#include "core/models/importacion.h"
#include "core/utils/json.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tvx;

namespace {

// One well-formed body for each of the four fromJson decoders in leerTodo, in the same order.
// Every decoder runs on every sample, so three of the four also meet a body meant for another.
const char *const kMuestras[] = {
    R"({"encabezados_archivo":["a",1,2.5,true],"campos":[{"campo":"c","etiqueta":"e","obligatorio":true,"columna_detectada":null,"columna_detectada_indice":3}],"campos_obligatorios_sin_detectar":[],"filas_muestra":[["x",1]],"total_filas":1})",
    R"({"productos_creados":1,"productos_actualizados":2,"filas_con_error":1,"total_filas":3,"errores":[{"fila":2,"motivo":"m","valor_nombre":"v"}]})",
    R"({"clientes_creados":1,"clientes_actualizados":2,"filas_con_error":0,"total_filas":3,"errores":[]})",
    R"({"cuentas_creadas":1,"filas_con_error":0,"total_filas":1,"errores":[]})",
};

// Draws 6 and 7 build an array or an object one level deeper. Past depth 2 the draw is limited to
// 0..5, all of them scalars, so the recursion ends at depth 3 at the latest.
Json valorAleatorio(QRandomGenerator &azar, int profundidad = 0)
{
    switch (azar.bounded(profundidad > 2 ? 6 : 8)) {
    case 0: return nullptr;
    case 1: return azar.bounded(2) == 1;
    case 2: return qint64(azar.bounded(-1000, 1000));
    case 3: return azar.generateDouble() * 1e6;
    case 4: return std::string("12");
    case 5: return std::string("\xff\xfe texto");
    // 0xFF and 0xFE never occur in valid UTF-8. Building the value here puts them in the tree
    // without passing through the text parser.
    case 6: {
        Json lista = Json::array();
        for (int i = azar.bounded(3); i > 0; --i)
            lista.push_back(valorAleatorio(azar, profundidad + 1));
        return lista;
    }
    default: {
        Json objeto = Json::object();
        // Counting down from 0, 1 or 2 gives {}, {k1} or {k1, k2}, the names leerTodo looks up.
        for (int i = azar.bounded(3); i > 0; --i)
            objeto["k" + std::to_string(i)] = valorAleatorio(azar, profundidad + 1);
        return objeto;
    }
    }
}

// Replaces one value somewhere in the tree with a random one.
void mutar(Json &nodo, QRandomGenerator &azar)
{
    // A non-empty container is entered three times in four. Scalars and empty containers end the
    // descent here, which also keeps bounded() from getting a size of zero.
    if ((nodo.is_object() || nodo.is_array()) && !nodo.empty() && azar.bounded(4) != 0) {
        auto it = nodo.begin();
        std::advance(it, azar.bounded(int(nodo.size())));
        mutar(*it, azar);
        return;
    }
    // Dropping the first key leaves its siblings intact, so the decoders meet an object with one
    // absent field.
    if (nodo.is_object() && !nodo.empty() && azar.bounded(2) == 0) {
        nodo.erase(nodo.begin());
        return;
    }
    nodo = valorAleatorio(azar);
}

// Only ErrorDecodificacion is accepted: any other exception leaves the helper and fails the test.
// The decoded value is dropped, since only the way the call ends matters.
template<typename F>
void sinFallos(const Json &json, F leer)
{
    try {
        leer(json);
    } catch (const ErrorDecodificacion &) {
    }
}

void leerTodo(const Json &json)
{
    sinFallos(json, [](const Json &j) { PrevisualizacionImportacion::fromJson(j); });
    sinFallos(json, [](const Json &j) { ResumenImportacion::fromJson(j); });
    sinFallos(json, [](const Json &j) { ResumenImportacionClientes::fromJson(j); });
    sinFallos(json, [](const Json &j) { ResumenImportacionSaldos::fromJson(j); });
    sinFallos(json, [](const Json &j) { leerLista<ErrorFilaImportacion>(j); });
    for (const char *clave : {"k1", "k2", "fila", "total_filas"}) {
        sinFallos(json, [clave](const Json &j) { leerTexto(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerTextoOpcional(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerEntero(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerDecimal(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerBandera(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerCadenaEstricta(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerEnteroEstricto(j, clave); });
        sinFallos(json, [clave](const Json &j) { leerListaEstricta(j, clave); });
    }
}

} // namespace

class TstJsonRobustez : public QObject
{
    Q_OBJECT
private slots:
    void muestrasValidas()
    {
        for (const char *muestra : kMuestras)
            leerTodo(parsearJson(muestra));
    }

    void mutaciones()
    {
        // A fixed seed repeats the same sequence, so a failing round can be reproduced.
        QRandomGenerator azar(20261214);
        for (int ronda = 0; ronda < 3000; ++ronda) {
            // Each round parses a new copy, so damage does not pile up. 3000 rounds give 750 to
            // each sample, with 1 to 3 mutations apiece.
            Json json = parsearJson(kMuestras[ronda % std::size(kMuestras)]);
            for (int m = azar.bounded(1, 4); m > 0; --m)
                mutar(json, azar);
            leerTodo(json);
        }
    }

    void textoTruncadoYBasura()
    {
        QRandomGenerator azar(7);
        for (const char *muestra : kMuestras) {
            const QByteArray bytes(muestra);
            // Every proper prefix is tried, from the empty text to one byte short of the end.
            // parsearJson runs outside sinFallos, so this try has to catch its errors.
            for (int corte = 0; corte < bytes.size(); ++corte) {
                try {
                    leerTodo(parsearJson(bytes.left(corte)));
                } catch (const ErrorDecodificacion &) {
                }
            }
        }
        for (int i = 0; i < 500; ++i) {
            QByteArray basura(azar.bounded(1, 64), Qt::Uninitialized);
            for (char &c : basura)
                c = char(azar.bounded(256));
            try {
                leerTodo(parsearJson(basura));
            } catch (const ErrorDecodificacion &) {
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstJsonRobustez)
#include "tst_json_robustez.moc"
