#pragma once

#include <QString>

#include <optional>

namespace tvx {

enum class ModoImpresion {
    sistemaOperativo, // a PDF through the system print dialog
    redEscPos,        // ESC/POS bytes over TCP to a receipt printer
};

enum class AnchoPapel {
    mm58, // 32 text columns
    mm80, // 48 text columns
};

// The text encoding of the ESC/POS stream: 7-bit ASCII after folding accents, no code page.
enum class CodificacionTexto {
    asciiSeguro,
};

// This PC's ticket printer settings, kept in the per-user preferences.
struct PrinterSettings
{
    ModoImpresion modo = ModoImpresion::sistemaOperativo;
    QString ip;
    int puerto = 9100;
    AnchoPapel anchoPapel = AnchoPapel::mm80;
    bool abrirCajonAlCobrar = false;

    // Never fails: missing or odd values read as the defaults above.
    static PrinterSettings cargar();
    // Throws ErrorPreferencias when the preferences could not be written.
    void guardar() const;

    PrinterSettings copyWith(std::optional<ModoImpresion> modo = std::nullopt,
                             std::optional<QString> ip = std::nullopt,
                             std::optional<int> puerto = std::nullopt,
                             std::optional<AnchoPapel> anchoPapel = std::nullopt,
                             std::optional<bool> abrirCajonAlCobrar = std::nullopt) const;

    bool operator==(const PrinterSettings &) const = default;
};

} // namespace tvx
