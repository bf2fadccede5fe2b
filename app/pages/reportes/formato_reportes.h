// The date and message forms the three report tabs share.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>

class QWidget;

namespace tvx {

// "viernes 31 de mayo", in Mexican Spanish.
QString fechaLargaReporte(const QDate &dia);
// "31/05/24"
QString fechaCortaReporte(const QDate &dia);
// The instant's wall-clock time in `zona`, "HH:mm"; "—" when it is missing.
QString horaReporte(const QDateTime &instanteUtc, const QString &zona);
// A load's failure as the tab shows it; reported unless it is only a lost connection.
QString mensajeDeCarga(const std::exception_ptr &falla);
// A message bar over the tab.
void avisoReporte(QWidget *tab, const QString &texto, bool esError);

} // namespace tvx
