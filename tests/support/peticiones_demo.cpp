/*
 * Sends real HTTP requests to the demo server and blocks the test until each is answered. pedir()
 * and subir() build the request, then hand the reply to contestacion(), which waits, copies out
 * status and body, and disposes of the reply.
 */
#include "peticiones_demo.h"

#include "demo_en_proceso.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tvx::test {

Contestacion contestacion(QNetworkReply *respuesta)
{
    // A timeout only warns and reading goes on, so a reply without a status yet gives estado 0.
    if (!QTest::qWaitFor([respuesta] { return respuesta->isFinished(); }, 60000))
        qWarning("the demo server did not answer within a minute");
    Contestacion c;
    c.estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    c.crudo = respuesta->readAll();
    // With exceptions turned off, an empty or malformed body yields a discarded value instead of
    // throwing.
    c.json = Json::parse(c.crudo.cbegin(), c.crudo.cend(), nullptr, false);
    respuesta->deleteLater();
    return c;
}

Contestacion pedir(DemoEnProceso &demo, const QByteArray &metodo, const QString &ruta,
                   const QByteArray &cuerpo, const QString &token,
                   const QByteArray &secretoDispositivo)
{
    static QNetworkAccessManager red;
    // Path and query are set apart: "/a?b=1" gives the path "/a" here and the query "b=1" below,
    // which keeps any later "?".
    QNetworkRequest peticion(demo.url(ruta.section(u'?', 0, 0)));
    if (ruta.contains(u'?')) {
        QUrl url = peticion.url();
        url.setQuery(ruta.section(u'?', 1));
        peticion.setUrl(url);
    }
    peticion.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        peticion.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!secretoDispositivo.isEmpty())
        peticion.setRawHeader("X-Device-Secret", secretoDispositivo);
    QNetworkReply *respuesta = red.sendCustomRequest(peticion, metodo, cuerpo);
    return contestacion(respuesta);
}

Contestacion subir(DemoEnProceso &demo, const QString &ruta, const QByteArray &archivo,
                   const QString &nombre, const QByteArray &mapeo, const QString &token)
{
    // Static, so the manager outlives the call and the reply whose deletion is still pending.
    static QNetworkAccessManager red;
    auto *partes = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart parte;
    parte.setHeader(QNetworkRequest::ContentDispositionHeader,
                    u"form-data; name=\"archivo\"; filename=\"%1\""_s.arg(nombre));
    parte.setBody(archivo);
    partes->append(parte);
    if (!mapeo.isEmpty()) {
        QHttpPart campo;
        campo.setHeader(QNetworkRequest::ContentDispositionHeader,
                        u"form-data; name=\"mapeo_manual\""_s);
        campo.setBody(mapeo);
        partes->append(campo);
    }
    // No Content-Type is set here, since post() writes the multipart one with its boundary.
    QNetworkRequest peticion(demo.url(ruta));
    peticion.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *respuesta = red.post(peticion, partes);
    // The parts must last as long as the upload reads them; as the reply's child they are deleted
    // with it.
    partes->setParent(respuesta);
    return contestacion(respuesta);
}

} // namespace tvx::test
