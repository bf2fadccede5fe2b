/*
 * Loads and stores the ticket printer settings as five separate preference keys. Loading judges
 * each key on its own and puts a default in place of a missing or unreadable value, so one bad
 * entry does not cost the others. Saving writes the same keys in a form that loading reads back,
 * then asks for the preferences to be stored.
 */
#include "core/printing/printer_settings.h"

#include "core/plataforma/preferencias.h"

namespace tvx {

namespace {

// Shared by cargar() and guardar(). Renaming a key makes values already stored under the old name
// read as absent.
const QString kModo = QStringLiteral("printer_modo");
const QString kIp = QStringLiteral("printer_ip");
const QString kPuerto = QStringLiteral("printer_puerto");
const QString kAncho = QStringLiteral("printer_ancho_mm");
const QString kCajon = QStringLiteral("printer_abrir_cajon");

// Stored values are read by their type; anything odd counts as absent.
std::optional<int> enteroGuardado(const QVariant &valor)
{
    // The type is tested first because QVariant would also convert other types, for example a bool
    // true to 1.
    if (valor.typeId() == QMetaType::Int || valor.typeId() == QMetaType::LongLong ||
        valor.typeId() == QMetaType::UInt || valor.typeId() == QMetaType::ULongLong) {
        bool ok = false;
        const int n = valor.toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    if (valor.typeId() == QMetaType::QString) { // INI files give text back
        bool ok = false;
        // "9100" gives 9100; "abc", an empty text or a number too large for int gives no value.
        const int n = valor.toString().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> banderaGuardada(const QVariant &valor)
{
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool();
    if (valor.typeId() == QMetaType::QString) {
        // Only these exact lower-case words count. QVariant's own conversion would take nearly any
        // non-empty text as true, which could switch the cash drawer on by accident.
        if (valor.toString() == QLatin1String("true"))
            return true;
        if (valor.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

} // namespace

PrinterSettings PrinterSettings::cargar()
{
    const QSettings &prefs = preferencias();
    PrinterSettings s;
    const QVariant modo = prefs.value(kModo);
    // Only the text "red" selects the network printer; any other value, of whatever type, means
    // the system dialog.
    s.modo = modo.typeId() == QMetaType::QString && modo.toString() == QLatin1String("red")
                 ? ModoImpresion::redEscPos
                 : ModoImpresion::sistemaOperativo;
    const QVariant ip = prefs.value(kIp);
    s.ip = ip.typeId() == QMetaType::QString ? ip.toString() : QString();
    // The range is not checked here: a stored 70000 loads as 70000 and is refused later by
    // PrinterService::enviarPorRed.
    s.puerto = enteroGuardado(prefs.value(kPuerto)).value_or(9100);
    // An empty optional never equals 58, so a missing width and any other number, such as 72, both
    // give 80 mm.
    s.anchoPapel = enteroGuardado(prefs.value(kAncho)) == 58 ? AnchoPapel::mm58 : AnchoPapel::mm80;
    s.abrirCajonAlCobrar = banderaGuardada(prefs.value(kCajon)).value_or(false);
    return s;
}

void PrinterSettings::guardar() const
{
    QSettings &prefs = preferencias();
    // cargar() never compares against "sistema"; it works because it is not "red".
    prefs.setValue(kModo, modo == ModoImpresion::redEscPos ? QStringLiteral("red")
                                                           : QStringLiteral("sistema"));
    prefs.setValue(kIp, ip);
    prefs.setValue(kPuerto, puerto);
    prefs.setValue(kAncho, anchoPapel == AnchoPapel::mm58 ? 58 : 80);
    prefs.setValue(kCajon, abrirCajonAlCobrar);
    // Comes last so that it covers all five values set above.
    guardarPreferencias();
}

// An argument left out keeps the current value, while an empty QString is a given value and clears
// the address. The trailing underscores keep the parameters apart from the members.
PrinterSettings PrinterSettings::copyWith(std::optional<ModoImpresion> modo_,
                                          std::optional<QString> ip_, std::optional<int> puerto_,
                                          std::optional<AnchoPapel> anchoPapel_,
                                          std::optional<bool> abrirCajonAlCobrar_) const
{
    PrinterSettings copia = *this;
    if (modo_)
        copia.modo = *modo_;
    if (ip_)
        copia.ip = *ip_;
    if (puerto_)
        copia.puerto = *puerto_;
    if (anchoPapel_)
        copia.anchoPapel = *anchoPapel_;
    if (abrirCajonAlCobrar_)
        copia.abrirCajonAlCobrar = *abrirCajonAlCobrar_;
    return copia;
}

} // namespace tvx
