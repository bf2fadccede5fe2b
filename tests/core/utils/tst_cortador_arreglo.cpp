// The array cutter against a reading of the whole text: random arrays, some broken the ways a
// cut could hide, fed in random pieces and cut in runs of random sizes, give the same items as
// the JSON library reading them whole, or are refused when it refuses them.
#include "core/utils/cortador_arreglo_json.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace tvx;

namespace {

// Texts that break a cutter that only follows quotes and brackets.
const char *const kTextosCortador[] = {
    "", "a,b", "]", "[", "}", "{", "\\", "\"", "ñandú", "\\u00e9", "\\\"],[\\\"", "x\\\\",
    // Long enough to be skipped eight bytes at a time, quotes and escapes at any offset.
    "Amortiguador delantero izquierdo", "0123456",
};

Json valorCortador(QRandomGenerator &azar, int profundidad)
{
    switch (azar.bounded(profundidad > 2 ? 5 : 7)) {
    case 0:
        return nullptr;
    case 1:
        return azar.bounded(2) == 1;
    case 2:
        return azar.bounded(-1000, 1000);
    case 3:
        return azar.bounded(-1000, 1000) / 8.0;
    case 4: {
        std::string texto;
        for (int i = 0, n = azar.bounded(3); i < n; ++i)
            texto += kTextosCortador[azar.bounded(int(std::size(kTextosCortador)))];
        return texto;
    }
    case 5: {
        Json lista = Json::array();
        for (int i = 0, n = azar.bounded(4); i < n; ++i)
            lista.push_back(valorCortador(azar, profundidad + 1));
        return lista;
    }
    default: {
        Json objeto = Json::object();
        for (int i = 0, n = azar.bounded(4); i < n; ++i)
            objeto[kTextosCortador[azar.bounded(int(std::size(kTextosCortador)))]] =
                valorCortador(azar, profundidad + 1);
        return objeto;
    }
    }
}

// A random array as a server may write it, or broken in one of the ways that matter here.
QByteArray textoCortador(QRandomGenerator &azar)
{
    Json lista = Json::array();
    for (int i = 0, n = azar.bounded(9); i < n; ++i)
        lista.push_back(valorCortador(azar, 0));
    const int sangria = azar.bounded(-1, 3);
    QByteArray texto = QByteArray::fromStdString(lista.dump(sangria));
    switch (azar.bounded(10)) {
    case 0: // a byte-order mark before it
        texto.prepend("\xEF\xBB\xBF");
        break;
    case 1: // blanks, then the mark, which the library takes only as the first bytes
        texto.prepend(" \xEF\xBB\xBF");
        break;
    case 2: // part of a mark
        texto.prepend(QByteArray("\xEF\xBB\xBF").first(azar.bounded(1, 3)));
        break;
    case 3: // a comma before the closing bracket
        if (texto.size() > 2)
            texto.insert(texto.lastIndexOf(']'), azar.bounded(2) ? ", " : ",");
        break;
    case 4: { // a byte gone, or one of the cutter's own marks where it does not belong
        const qsizetype pos = azar.bounded(texto.size());
        if (azar.bounded(2))
            texto.remove(pos, 1);
        else
            texto.insert(pos, "[]{}\",\\ "[azar.bounded(8)]);
        break;
    }
    case 5: // blanks around it, or something after it
        texto = "\n " + texto + (azar.bounded(2) ? " \r\n" : " x");
        break;
    default:
        break;
    }
    return texto;
}

// The items as the library reads the whole text; nothing when that is not an array.
std::optional<Json> leidoEnteroJson(const QByteArray &texto)
{
    Json valor = Json::parse(texto.cbegin(), texto.cend(), nullptr, false);
    if (valor.is_discarded() || !valor.is_array())
        return std::nullopt;
    return valor;
}

// The items as the catalog reads them: each run parsed on its own, in the order given; nothing
// when the cutter or a run refuses the text (a text that is not an array is refused too). Now
// and then the cutter is handed a used run text to fill, as the reading hands them back.
std::optional<Json> leidoEnCorridas(const QByteArray &texto, qsizetype porCorrida,
                                    const QList<qsizetype> &cortes, QRandomGenerator &azar)
{
    CortadorArreglo cortador(porCorrida);
    QList<CorridaArreglo> corridas;
    qsizetype desde = 0;
    for (const qsizetype corte : cortes) {
        if (cortador.sinRepuesto() && azar.bounded(2) == 1)
            cortador.reponer(QByteArray(azar.bounded(1, 64), ','));
        cortador.alimentar(QByteArrayView(texto).sliced(desde, corte - desde), corridas);
        desde = corte;
    }
    cortador.alimentar(QByteArrayView(texto).sliced(desde), corridas);
    if (!cortador.terminar(corridas) || cortador.noEsArreglo())
        return std::nullopt;
    Json items = Json::array();
    for (qsizetype i = 0; i < corridas.size(); ++i) {
        const CorridaArreglo &corrida = corridas[i];
        const QByteArray lista = '[' + corrida.texto + ']';
        const Json valor = Json::parse(lista.cbegin(), lista.cend(), nullptr, false);
        if (valor.is_discarded())
            return std::nullopt;
        // Its place and count are what a reading of the whole would give them.
        if (corrida.indice != i || corrida.desde != qsizetype(items.size()) ||
            corrida.cantidad != qsizetype(valor.size()) || corrida.cantidad > porCorrida)
            return Json("corrida mal contada");
        for (const Json &item : valor)
            items.push_back(item);
    }
    return items;
}

} // namespace

class TstCortadorArreglo : public QObject
{
    Q_OBJECT
private slots:
    void igualQueLaLecturaEntera()
    {
        QRandomGenerator azar(8);
        int listas = 0;
        for (int n = 0; n < 600; ++n) {
            const QByteArray texto = textoCortador(azar);
            const std::optional<Json> esperado = leidoEnteroJson(texto);
            listas += esperado.has_value();
            for (int intento = 0; intento < 3; ++intento) {
                QList<qsizetype> cortes;
                for (int i = 0, piezas = azar.bounded(5); i < piezas && !texto.isEmpty(); ++i)
                    cortes << azar.bounded(texto.size() + 1);
                std::sort(cortes.begin(), cortes.end());
                const qsizetype porCorrida = azar.bounded(1, 5);
                const std::optional<Json> obtenido = leidoEnCorridas(texto, porCorrida, cortes, azar);
                QVERIFY2(obtenido == esperado,
                         qPrintable(QStringLiteral("%1 en corridas de %2: %3")
                                        .arg(QString::fromUtf8(texto.toPercentEncoding()),
                                             QString::number(porCorrida),
                                             QLatin1String(esperado ? "se lee entero"
                                                                    : "se rechaza entero"))));
            }
        }
        // Both kinds of text were tried.
        QVERIFY(listas > 200);
        QVERIFY(listas < 550);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstCortadorArreglo)
#include "tst_cortador_arreglo.moc"
