// Shared fixtures of the tests live here.
namespace tvx::test {
void anclaDeSoporte() {}
} // namespace tvx::test
