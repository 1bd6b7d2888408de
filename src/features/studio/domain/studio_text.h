#pragma once

#include "core/l10n/app_localizations.h"

#include <QString>

namespace korvel::StudioText {
// "—" below a byte, then B, KB, MB (one decimal) and GB (two decimals) of 1024.
QString fmtBytes(qint64 bytes);
// m:ss below an hour, h:mm:ss from one on; fractions of a second dropped.
QString msToClock(qint64 ms);
// A number for ffmpeg: that many decimals, a point whatever the locale.
inline QString fixedPoint(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}
// The key's text in the interface's language, with its named parameters.
inline QString tr(const QString& key, const AppLocalizations::NamedArgs& named = {}) {
    return AppLocalizations::tr(key, {}, named);
}
} // namespace korvel::StudioText
