// The company's audit log: who did what, newest first. The other route files add their writes
// through registrarAuditoria.
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_auditoria {

// A cap on the reply, not on the table: older entries stay stored but are not listed.
constexpr int entradasMaximas = 500;

void crearTablas(ContextoDemo &ctx)
{
    // The columns that may be NULL are the actor's id and name and the detail: the system acts
    // without a user, and some actions need no explanation. The rising id also orders entries that
    // share a timestamp.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS auditoria ("
            "id INTEGER PRIMARY KEY AUTOINCREMENT, id_empresa TEXT NOT NULL, id_actor TEXT,"
            "nombre_actor TEXT, accion TEXT NOT NULL, detalle TEXT, creado_en TEXT NOT NULL)"_s);
    // Covers the listing's filter by company and its order by date.
    ctx.sql(u"CREATE INDEX IF NOT EXISTS auditoria_empresa ON auditoria (id_empresa, creado_en)"_s);
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // One seeded entry, dated by its distance from the moment of seeding, so a new store has a
    // recent history whenever it is created.
    struct Entrada
    {
        double haceHoras;
        const char *actor; // nullptr: the system itself
        const char *accion;
        const char *detalle;
    };
    // Oldest first, so ids rise with time as they do for real writes. 24 * 30 is 720 hours, thirty
    // days back; the entry after it, at 719, happened an hour later.
    const Entrada entradas[] = {
        {24 * 30, "Laura Méndez", "usuario.creado", "Jorge Ramírez (cajero)"},
        {24 * 30 - 1, "Laura Méndez", "usuario.creado", "Miguel Ángel Torres (almacenista)"},
        {24 * 29, "Laura Méndez", "2fa.activado", nullptr},
        {24 * 28, "Laura Méndez", "producto.precio_actualizado",
         "Balata delantera cerámica: $480.00 → $515.00"},
        {24 * 27, "Laura Méndez", "usuario.creado", "Rosa Elena Cruz (cajero)"},
        {24 * 26, "Laura Méndez", "producto.precio_actualizado",
         "Aceite sintético 5W-30 1 L: $189.00 → $199.00"},
        {24 * 25, "Jorge Ramírez", "venta.cancelada", "Folio 1012: el cliente devolvió la pieza"},
        {24 * 24, "Laura Méndez", "usuario.rol_cambiado", "Rosa Elena Cruz: cajero → almacenista"},
        {24 * 23, "Laura Méndez", "producto.precio_actualizado",
         "Filtro de aire: $145.00 → $152.00"},
        {24 * 22, "Laura Méndez", "usuario.desactivado", "Rosa Elena Cruz"},
        {24 * 21, "Laura Méndez", "dispositivo.revocado", "Laptop de bodega"},
        {24 * 20, "Jorge Ramírez", "venta.cancelada", "Folio 1047: cobro duplicado"},
        {24 * 19, "Laura Méndez", "producto.precio_actualizado",
         "Bujía de iridio: $165.00 → $172.00"},
        {24 * 18, "Laura Méndez", "usuario.activado", "Rosa Elena Cruz"},
        {24 * 16, "Laura Méndez", "usuario.rol_cambiado", "Rosa Elena Cruz: almacenista → cajero"},
        {24 * 15, nullptr, "producto.precio_actualizado",
         "Importación de lista de precios: 214 productos"},
        {24 * 13, "Laura Méndez", "producto.precio_actualizado",
         "Amortiguador delantero: $1,150.00 → $1,090.00"},
        {24 * 12, "Jorge Ramírez", "venta.cancelada", "Folio 1103: error de captura"},
        {24 * 10, "Laura Méndez", "usuario.eliminado", "Rosa Elena Cruz"},
        {24 * 9, "Laura Méndez", "2fa.desactivado", nullptr},
        {24 * 8, "Laura Méndez", "2fa.activado", nullptr},
        {24 * 6, "Laura Méndez", "producto.precio_actualizado",
         "Banda de distribución: $890.00 → $925.00"},
        {24 * 4, "Jorge Ramírez", "venta.cancelada", "Folio 1188: pago con tarjeta rechazado"},
        {24 * 2, "Laura Méndez", "producto.precio_actualizado",
         "Líquido de frenos DOT 4: $98.00 → $105.00"},
        {5, "Laura Méndez", "usuario.rol_cambiado", "Miguel Ángel Torres: cajero → almacenista"},
    };
    // Seeded entries carry a name but no user id. A nullptr actor or detail is bound as a null
    // QVariant and stored as NULL, which the listing returns as null.
    for (const Entrada &e : entradas)
        ctx.sql(u"INSERT INTO auditoria (id_empresa, id_actor, nombre_actor, accion, detalle, "
                "creado_en) VALUES (?,NULL,?,?,?,?)"_s,
                {ContextoDemo::idEmpresaDemo(), e.actor ? QString::fromUtf8(e.actor) : QVariant(),
                 QString::fromUtf8(e.accion), e.detalle ? QString::fromUtf8(e.detalle) : QVariant(),
                 haceHorasIso(e.haceHoras)});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/auditoria/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      // Both checks come before the query: the caller must be an administrator,
                      // and the company in the path must be their own. Their results are not used
                      // here, so a refusal has to leave the handler as an exception.
                      exigirAdministrador(usuario);
                      exigirEmpresa(usuario, segmentoRuta(s, 1));
                      // Entries with the same creado_en are told apart by id, so the later insert
                      // is listed first. The limit applies after sorting and therefore drops the
                      // oldest.
                      QSqlQuery q = ctx.sql(u"SELECT nombre_actor, accion, detalle, creado_en "
                                            "FROM auditoria WHERE id_empresa = ? "
                                            "ORDER BY creado_en DESC, id DESC LIMIT ?"_s,
                                            {usuario.idEmpresa, entradasMaximas});
                      // Starts as an array so that a company without entries gets [] and not null.
                      Json lista = Json::array();
                      while (q.next())
                          lista.push_back(Json{{"nombre_actor", textoONulo(q, 0)},
                                               {"accion", aStd(q.value(1).toString())},
                                               {"detalle", textoONulo(q, 2)},
                                               {"creado_en", aStd(q.value(3).toString())}});
                      return Respuesta::json(lista);
                  });
}

// Gives the module its three functions, which main calls through modulosDemo(): tables at each
// start, seeds only in a new store, and routes before the server listens.
const AltaModulo alta{ModuloDemo{"auditoria", 45, crearTablas, sembrar, registrar}};

} // namespace rutas_auditoria

// Company, id and name all come from the actor, so an entry lands in the log of whoever made the
// change. The name is stored in the row itself, and a later change of the user's name leaves old
// entries as they were. An empty detail is stored as NULL, the same as in the seeds.
void registrarAuditoria(ContextoDemo &ctx, const UsuarioDemo &actor, const QString &accion,
                        const QString &detalle)
{
    ctx.sql(u"INSERT INTO auditoria (id_empresa, id_actor, nombre_actor, accion, detalle, "
            "creado_en) VALUES (?,?,?,?,?,?)"_s,
            {actor.idEmpresa, actor.idUsuario, actor.nombre, accion,
             detalle.isEmpty() ? QVariant() : detalle, ahoraIso()});
}

} // namespace tvx::demo
