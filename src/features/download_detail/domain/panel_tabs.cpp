/*
 * Holds the rules behind the tabs under the player: which one opens first, how tall their bodies
 * are, and how chapters, queued items and tracks are written. The functions are independent of
 * each other and work only from their arguments, apart from the localized fallback texts.
 */
#include "features/download_detail/domain/panel_tabs.h"

#include "core/l10n/app_localizations.h"
#include "features/download_list/domain/download_list_helpers.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr double tabRowHeight = 66;
constexpr double tabListExtra = 48;
constexpr double tabControlsHeight = 260;
constexpr double tabMinHeight = 240;
constexpr double tabMaxHeight = 720;

bool isPseudoTrack(const QString& id) { return id == QLatin1String("auto") || id == QLatin1String("no"); }

} // namespace

PanelTab pickDefaultPanelTab(bool hasChapters, int queueCount) {
    if (hasChapters)
        return PanelTab::chapters;
    return queueCount > 1 ? PanelTab::queue : PanelTab::tracks;
}

// With width 400 and height 900 the room is 900 - 225 - 260 = 415. Ten items need 10 * 66 + 48 =
// 708, so the result is 415; two items need 180, which is raised to the minimum of 240.
double rightPanelTabViewportHeight(int itemCount, double width, double availableHeight) {
    const double room = availableHeight - width * 9.0 / 16.0 - tabControlsHeight;
    const double list = itemCount * tabRowHeight + tabListExtra;
    // A NaN room would pass through min and clamp unchanged, so the list height is used instead.
    // An infinite room needs no such check, since min then picks the list.
    const double height = std::isnan(room) ? list : std::min(room, list);
    return std::clamp(height, tabMinHeight, tabMaxHeight);
}

QString formatChapterTimestamp(double seconds) {
    // Rounding comes before the split into fields, so 59.6 becomes 60 and reads "1:00", not
    // "0:60". Negative, infinite and NaN starts count as 0.
    const qint64 total = std::isfinite(seconds) ? std::max<qint64>(0, std::llround(seconds)) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const QString secs = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + secs;
    return QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
           + QLatin1Char(':') + secs;
}

qint64 chapterSeekTarget(const ChapterInfo& chapter) { return std::llround(chapter.startTime * 1000.0); }

QString queueItemMeta(const DownloadEntity& download) {
    QStringList parts;
    if (const QString uploader = download.uploader.value_or(QString()).trimmed(); !uploader.isEmpty())
        parts << uploader;
    if (const std::optional<QString> quality = DownloadListHelpers::displayQualityLabel(download.qualityLabel))
        parts << *quality;
    if (QString extension = download.fileExtension(); !extension.isEmpty()) {
        // Accepts the extension with or without its dot; a lone dot leaves nothing and adds no
        // part.
        if (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        if (!extension.isEmpty())
            parts << extension.toUpper();
    }
    if (parts.isEmpty())
        return DownloadStatusX::displayLabel(download.status, [](const QString& key) { return AppLocalizations::tr(key); });
    return parts.join(QStringLiteral(" · "));
}

QList<PanelTrack> withoutPseudoTracks(const QList<PanelTrack>& tracks) {
    QList<PanelTrack> kept;
    for (const PanelTrack& track : tracks) {
        if (!isPseudoTrack(track.id))
            kept << track;
    }
    return kept;
}

// Language comes first here, while subtitleTrackLabel puts the title first. The position is used
// only when both are empty.
QString audioTrackLabel(const PanelTrack& track, int position) {
    if (!track.language.isEmpty())
        return track.language;
    if (!track.title.isEmpty())
        return track.title;
    return AppLocalizations::tr(QStringLiteral("rightPanel.subsAudioTab.trackFallback"), {},
                                {{QStringLiteral("index"), QString::number(position)}});
}

QString subtitleTrackLabel(const PanelTrack& track) {
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty())
        return track.language;
    return AppLocalizations::tr(QStringLiteral("downloads.trackFallback"), {}, {{QStringLiteral("id"), track.id}});
}

} // namespace korvel
