// The legal documents (public) and the first-steps state.
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_legal {

// No table is created and nothing is seeded for this module: its texts are constants and the
// first-steps state is counted from tables it only reads. The two empty functions fill their
// places in alta.
void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

// The sections are copied one by one into an explicit array, so a document without sections would
// still carry an empty list and not null. Version and effective date are fixed here, so a change
// reaches the three documents at once.
Json documento(const char *tipo, const char *titulo, std::initializer_list<Json> secciones)
{
    Json lista = Json::array();
    for (const Json &s : secciones)
        lista.push_back(s);
    return Json{{"tipo", tipo},
                {"version", "2026-01"},
                {"fecha_vigencia", "2026-01-01"},
                {"titulo", titulo},
                {"secciones", lista}};
}

// A null titulo becomes a JSON null and the key stays in the object; contenido has no such branch
// and must point to text.
Json seccion(const char *titulo, const char *contenido)
{
    return Json{{"titulo", titulo ? Json(titulo) : Json()}, {"contenido", contenido}};
}

// The document is built on the first call and kept for the life of the program, so the reference
// stays valid and later requests reuse it.
const Json &avisoPrivacidad()
{
    static const Json doc = documento(
        "aviso_privacidad", "Aviso de privacidad",
        {seccion("Responsable", "Refaccionaria Demo S.A. de C.V. es responsable del tratamiento "
                                "de los datos personales que nos proporcionas. Este es un "
                                "documento de demostración."),
         seccion("Datos que recabamos",
                 "Nombre, correo electrónico, teléfono y, cuando solicitas factura, tus datos "
                 "fiscales."),
         seccion("Finalidades", "Registrar tus ventas, emitir comprobantes fiscales y darte "
                                "seguimiento como cliente."),
         seccion("Derechos ARCO", "Puedes acceder, rectificar, cancelar u oponerte al uso de tus "
                                  "datos escribiendo a privacidad@refaccionaria-demo.mx.")});
    return doc;
}

const Json &terminos()
{
    static const Json doc = documento(
        "terminos_servicio", "Términos y condiciones del servicio",
        {seccion("Objeto", "Estos términos regulan el uso del sistema de punto de venta en su "
                           "versión de demostración."),
         seccion("Cuentas", "Cada usuario es responsable de resguardar su contraseña y de las "
                            "operaciones hechas con su cuenta."),
         seccion("Datos de demostración", "La información de esta tienda es ficticia y puede "
                                          "borrarse en cualquier momento.")});
    return doc;
}

const Json &avisoSimplificado()
{
    // Its only section passes a null title, so the client receives the text with "titulo" set to
    // null.
    static const Json doc = documento(
        "aviso_privacidad_simplificado", "Aviso de privacidad simplificado",
        {seccion(nullptr, "Refaccionaria Demo usa tus datos para registrar ventas y emitir "
                          "comprobantes. Consulta el aviso completo en la sección legal.")});
    return doc;
}

// A placeholder can stand for a value but not for a table name, so the name is joined into the
// SQL. Callers must therefore pass fixed literals, as registrar does, of tables that have an
// id_empresa column.
qint64 contar(ContextoDemo &ctx, const QString &tabla, const QString &idEmpresa)
{
    QSqlQuery q =
        ctx.sql(u"SELECT COUNT(*) FROM "_s + tabla + u" WHERE id_empresa = ?"_s, {idEmpresa});
    return q.next() ? q.value(0).toLongLong() : 0;
}

void registrar(ContextoDemo &ctx)
{
    ctx.publica("GET", "/legal/aviso-privacidad",
                [](const Solicitud &) { return Respuesta::json(avisoPrivacidad()); });
    ctx.publica("GET", "/legal/terminos-servicio",
                [](const Solicitud &) { return Respuesta::json(terminos()); });
    ctx.publica("GET", "/legal/aviso-privacidad-simplificado",
                [](const Solicitud &) { return Respuesta::json(avisoSimplificado()); });
    // The state is worked out on each request and stored nowhere, so a flag goes back to false
    // when its last row is gone. The handler keeps a reference to ctx, which must outlive the
    // routes.
    ctx.protegida("GET", "/onboarding/estado", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        QSqlQuery fiscal =
            ctx.sql(u"SELECT rfc FROM empresas WHERE id_empresa = ?"_s, {u.idEmpresa});
        // next() has to run first because it places the query on the row. A missing company, a
        // null rfc and an empty one all give false.
        const bool conRfc = fiscal.next() && !fiscal.value(0).toString().isEmpty();
        // The team flag compares with 1 where the others compare with 0: a company with one user
        // has no team yet, and the second user turns it true.
        return Respuesta::json(
            Json{{"tiene_productos", contar(ctx, u"productos"_s, u.idEmpresa) > 0},
                 {"tiene_clientes", contar(ctx, u"clientes"_s, u.idEmpresa) > 0},
                 {"tiene_ventas", contar(ctx, u"ventas"_s, u.idEmpresa) > 0},
                 {"tiene_equipo", contar(ctx, u"usuarios"_s, u.idEmpresa) > 1},
                 {"tiene_datos_fiscales", conRfc}});
    });
}

const AltaModulo alta{ModuloDemo{"legal", 40, crearTablas, sembrar, registrar}};

} // namespace rutas_legal

} // namespace tvx::demo
