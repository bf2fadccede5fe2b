// The demo catalog: realistic auto parts made from a fixed seed, so every fresh store is alike.
#pragma once

class QString;

namespace tvx::demo {

class ContextoDemo;

// Inserts `cantidad` products of the company, in one transaction.
void sembrarProductos(ContextoDemo &ctx, const QString &idEmpresa, int cantidad);

} // namespace tvx::demo
