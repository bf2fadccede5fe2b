// Customers (the counter's list) and suppliers (seeded for the pages that come).
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace {

void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS clientes ("
            "id_cliente TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "limite_credito REAL NOT NULL DEFAULT 0, dias_credito INTEGER NOT NULL DEFAULT 0,"
            "datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE TABLE IF NOT EXISTS proveedores ("
            "id_proveedor TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "datos TEXT NOT NULL)"_s);
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    const Json clientes[] = {
        {{"id_cliente", "cli-taller-hermanos-lopez"},
         {"nombre", "Taller Mecánico Hermanos López"},
         {"telefono", "33 3650 1122"},
         {"email", "compras@tallerlopez.mx"},
         {"direccion", "Calle Industria 210"},
         {"ciudad", "Zapopan"},
         {"estado", "Jalisco"},
         {"codigo_postal", "45100"},
         {"id_nivel_precio", "nivel-taller"},
         {"rfc", "THL150320KJ4"},
         {"razon_social", "Taller Mecánico Hermanos López S. de R.L."},
         {"regimen_fiscal", "601"},
         {"uso_cfdi_default", "G01"},
         {"limite_credito", 25000.0},
         {"dias_credito", 30}},
        {{"id_cliente", "cli-maria-fernandez"},
         {"nombre", "María Fernández"},
         {"telefono", "33 1987 4410"},
         {"email", nullptr},
         {"ciudad", "Guadalajara"},
         {"estado", "Jalisco"}},
        {{"id_cliente", "cli-transportes-del-valle"},
         {"nombre", "Transportes del Valle"},
         {"telefono", "33 3812 7700"},
         {"email", "flotilla@transvalle.mx"},
         {"ciudad", "Tlaquepaque"},
         {"estado", "Jalisco"},
         {"id_nivel_precio", "nivel-flotilla"}},
        {{"id_cliente", "cli-refacciones-garcia"},
         {"nombre", "Refacciones García"},
         {"telefono", "33 3344 5566"},
         {"ciudad", "Tonalá"},
         {"estado", "Jalisco"},
         {"id_nivel_precio", "nivel-mayoreo"}},
        {{"id_cliente", "cli-roberto-sanchez"},
         {"nombre", "Roberto Sánchez"},
         {"telefono", "33 2100 9988"}},
    };
    for (const Json &cliente : clientes)
        ctx.sql(u"INSERT INTO clientes VALUES (?,?,?,?,?,?)"_s,
                {deStd(cliente.at("id_cliente").get<std::string>()), empresa,
                 deStd(cliente.at("nombre").get<std::string>()),
                 cliente.value("limite_credito", 0.0), cliente.value("dias_credito", 0),
                 QString::fromUtf8(serializarJson(cliente))});

    const Json proveedores[] = {
        {{"id_proveedor", "prov-distribuidora-occidente"},
         {"nombre", "Distribuidora de Autopartes de Occidente"},
         {"contacto", "Ing. Patricia Ruiz"},
         {"telefono", "33 3633 4000"},
         {"email", "ventas@dao.mx"}},
        {{"id_proveedor", "prov-frenos-y-embragues"},
         {"nombre", "Frenos y Embragues del Bajío"},
         {"contacto", "Luis Ortega"},
         {"telefono", "477 712 3300"},
         {"email", "pedidos@frenosbajio.mx"}},
        {{"id_proveedor", "prov-electrica-automotriz"},
         {"nombre", "Eléctrica Automotriz Nacional"},
         {"contacto", "Sofía Navarro"},
         {"telefono", "55 5588 1200"}},
    };
    for (const Json &proveedor : proveedores)
        ctx.sql(u"INSERT INTO proveedores VALUES (?,?,?,?)"_s,
                {deStd(proveedor.at("id_proveedor").get<std::string>()), empresa,
                 deStd(proveedor.at("nombre").get<std::string>()),
                 QString::fromUtf8(serializarJson(proveedor))});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/clientes/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      QSqlQuery q = ctx.sql(u"SELECT datos FROM clientes WHERE id_empresa = ? "
                                            "ORDER BY nombre"_s,
                                            {empresa});
                      Json lista = Json::array();
                      while (q.next())
                          lista.push_back(parsearJson(q.value(0).toString().toUtf8()));
                      return Respuesta::json(lista);
                  });
}

const AltaModulo alta{ModuloDemo{"clientes", 20, crearTablas, sembrar, registrar}};

} // namespace

} // namespace tvx::demo
