/*
 * Counts a playlist's downloads by status, words the result for its card and sizes the card grid.
 * The stats are filled in one pass, and statusLabel must be given the same item, since it sets
 * those counts against the item's current size.
 */
#include "features/download_list/domain/playlist_library_cards.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"

#include <algorithm>

namespace korvel {

PlaylistStats PlaylistStats::from(const PlaylistLibraryItem& item,
                                  const std::function<QString(const QDateTime&)>& formatDate) {
    PlaylistStats stats;
    for (const DownloadEntity& d : item.downloads) {
        if (d.status == DownloadStatus::completed) {
            stats.completed += 1;
            // The bool adds 0 or 1; only completed video or audio files count as playable.
            stats.playable += FileUtils::isVideoFile(d.filename) || FileUtils::isAudioFile(d.filename);
        } else if (d.status == DownloadStatus::failed) {
            stats.failed += 1;
        } else if (DownloadStatusX::isActive(d.status) || d.status == DownloadStatus::waitingForNetwork) {
            stats.active += 1;
        }
    }
    // An empty playlist has no update date to show, so updatedAt is not asked.
    if (!item.downloads.isEmpty())
        stats.updatedLabel = formatDate(toLocalDateTime(item.updatedAt()));
    return stats;
}

QString PlaylistStats::statusLabel(const PlaylistLibraryItem& item) const {
    const qsizetype total = item.downloads.size();
    if (total == 0)
        return AppLocalizations::tr(QStringLiteral("playlist.addDialog.empty"));
    // Active work outranks failures: 2 completed, 1 active and 3 failed of 6 show the progress
    // text.
    if (active > 0)
        return AppLocalizations::tr(QStringLiteral("playlist.progressActive"), {},
                                    {{QStringLiteral("done"), QString::number(completed)},
                                     {QStringLiteral("total"), QString::number(total)}});
    if (failed > 0)
        return AppLocalizations::tr(QStringLiteral("playlist.failedCount"), {},
                                    {{QStringLiteral("count"), QString::number(failed)}});
    const QString completedLabel = AppLocalizations::tr(QStringLiteral("downloadStatus.completed"));
    if (completed == total)
        return completedLabel;
    return QString::number(completed) + QLatin1Char('/') + QString::number(total) + QLatin1Char(' ') +
           completedLabel;
}

namespace PlaylistLibraryLayout {

int columns(double width) {
    // A width of 759 gives one column, 760 gives two and 1180 gives three.
    if (width < 760)
        return 1;
    return width < 1180 ? 2 : 3;
}

// A scale of 1.5 gives 186; 0.8 stays at 124 and 2.0 stops at 198.4.
double cellHeight(double textScale) { return 124.0 * std::clamp(textScale, 1.0, 1.6); }

} // namespace PlaylistLibraryLayout

} // namespace korvel
