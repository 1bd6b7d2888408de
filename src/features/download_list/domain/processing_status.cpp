/*
 * Turns a download's post-processing state into a progress fraction and a short line of text. The
 * text has a fixed precedence: waiting for an output slot comes first, then a running encode, then
 * the bare time since the start. An encode report with a fraction of zero or less counts as no
 * report in both methods.
 */
#include "features/download_list/domain/processing_status.h"

#include "core/l10n/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace korvel {

std::optional<double> ProcessingState::fraction(const std::optional<MediaOutputProgressEntry>& encode) const {
    if (!encode || encode->fraction <= 0)
        return std::nullopt;
    return encode->fraction;
}

std::optional<QString> ProcessingState::detail(Instant now,
                                               const std::optional<MediaOutputProgressEntry>& encode) const {
    if (waitingForOutputSlot)
        return AppLocalizations::tr(QStringLiteral("downloads.waitingForOutputSlot"));
    if (encode && encode->fraction > 0) {
        // Floored and capped, so 0.999 reads 99% and a report of 1.0 still does not show 100%.
        const int percent = std::clamp(int(std::floor(encode->fraction * 100.0)), 0, 99);
        if (!encode->remaining)
            return QString::number(percent) + QLatin1Char('%');
        // The estimate dates from `at`, so the time since then comes off: 30 s reported 10 s ago
        // shows 0:20, and an overdue one stays at 0:00.
        const Microseconds left = std::max(Microseconds(0), *encode->remaining - (now - encode->at));
        return AppLocalizations::tr(QStringLiteral("downloads.convertingProgress"), {},
                                    {{QStringLiteral("percent"), QString::number(percent)},
                                     {QStringLiteral("time"), formatProcessingElapsed(left)}});
    }
    if (!startedAt)
        return std::nullopt;
    return formatProcessingElapsed(now - *startedAt);
}

QString formatProcessingElapsed(Microseconds elapsed) {
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    const qint64 hours = total / 3600;
    // For 3725 s: 1 hour, 62 % 60 = 2 minutes and 5 seconds, giving 1:02:05.
    const qint64 minutes = (total / 60) % 60;
    const QString seconds = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + seconds;
    return QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) +
           QLatin1Char(':') + seconds;
}

} // namespace korvel
