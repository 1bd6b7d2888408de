#pragma once

#include "core/l10n/app_localizations.h"

#include <QLatin1String>
#include <QString>

namespace korvel {

// The translation of a key that the list's own code names.
inline QString listText(const char* key) { return AppLocalizations::tr(QLatin1String(key)); }
inline QString listText(const char* key, const AppLocalizations::NamedArgs& named)
{
    return AppLocalizations::tr(QLatin1String(key), {}, named);
}

// A status label and how many downloads have it, in the language's order
// ("Failed 3", "Échec : 3", "失敗 3 件"), never glued by hand.
inline QString statusCountText(const QString& status, qint64 count)
{
    return listText("downloads.statusCount", {{QStringLiteral("status"), status}, {QStringLiteral("count"), QString::number(count)}});
}

// Between the facts of a card's metadata line.
inline const QString kCardFactSeparator = QStringLiteral("  ·  ");

} // namespace korvel
