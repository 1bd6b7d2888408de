/*
 * Turns a group into the texts, icons and colours its card shows. Where a history summary is
 * present its counts take precedence over the group's download list, which serves as the fallback.
 * The status line and the TikTok line are both assembled as lists of optional parts and joined at
 * the end, so a part that does not apply leaves no separator behind. The functions read the group
 * and change nothing; dates are written by the formatter the caller passes in.
 */
#include "features/download_list/domain/grouped_card_values.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/brand_palettes.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/platform_style_helper.h"
#include "features/download_list/domain/download_list_text.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel::GroupedCards {

namespace {

QString labelOf(DownloadStatus status) { return AppLocalizations::tr(DownloadStatusX::displayLabelKey(status)); }

struct LineCounts {
    qint64 completed = 0, active = 0, queued = 0, paused = 0, failed = 0, cancelled = 0;
};

// The summary's figures are taken as a whole and not mixed with counts from the downloads, which
// would count the same items twice.
LineCounts lineCounts(const GroupedItem& group) {
    LineCounts c;
    if (const auto& s = group.historySummary) {
        return {s->completedCount, s->activeCount, s->pendingCount, s->pausedWaitingCount, s->failedCount,
                s->cancelledCount};
    }
    // Each comparison adds 0 or 1. Pending joins queued and waiting for network joins paused, so
    // six figures cover more statuses than that.
    for (const DownloadEntity& d : group.downloads) {
        c.completed += d.status == DownloadStatus::completed;
        c.active += DownloadStatusX::isActive(d.status);
        c.queued += d.status == DownloadStatus::pending || d.status == DownloadStatus::queued;
        c.paused += d.status == DownloadStatus::paused || d.status == DownloadStatus::waitingForNetwork;
        c.cancelled += d.status == DownloadStatus::cancelled;
    }
    c.failed = group.failedCount();
    return c;
}

// Gives text while the session is active and preparing. While queueing, 12 processed of 30
// expected fills `done` with 12 and `total` with 30; the earlier phases show the expected count
// alone.
QString phaseLabel(const GroupedItem& group) {
    if (!group.session || !group.session->isActive)
        return {};
    const QString expected = QString::number(group.expectedCount());
    switch (group.session->phase) {
    case PlaylistSessionPhase::extracting:
    case PlaylistSessionPhase::selecting: return listText("home.preparingBatch", {{QStringLiteral("count"), expected}});
    case PlaylistSessionPhase::queueing:
        return listText("home.startingBatchProgress",
                  {{QStringLiteral("done"), QString::number(group.preparationProcessedCount())},
                   {QStringLiteral("total"), expected}});
    case PlaylistSessionPhase::finished: return {};
    }
    return {};
}

QString addedOn(const Instant& at, const DateTimeText& formatDateTime) {
    return listText("downloads.addedOn", {{QStringLiteral("date"), formatDateTime(toLocalDateTime(at))}});
}

// Sort key for an extension: 0 video, 1 audio, 2 image, 3 anything else. The file tests take a
// file name, hence the made-up "media." in front.
int formatRank(const QString& extension) {
    const QString name = QStringLiteral("media.") + extension.toLower();
    if (FileUtils::isVideoFile(name))
        return 0;
    if (FileUtils::isAudioFile(name))
        return 1;
    return FileUtils::isImageFile(name) ? 2 : 3;
}

} // namespace

// The pattern needs at least one separator before the digits, so "Trip_12" becomes "Trip" while
// "Clip12" and "2024" stay whole. One run is removed: "Show 2 - 10" gives "Show 2". For " 12"
// nothing would remain, so the text comes back unchanged.
QString withoutTrailingNumber(const QString& text) {
    static const QRegularExpression trailing(QStringLiteral("[\\s_\\-]+\\d+$"));
    QString stripped = text;
    stripped.remove(trailing);
    return stripped.isEmpty() ? text : stripped;
}

// Trimming serves just to detect a blank title; a usable one is returned as stored, with its
// number kept. A group with neither a title nor a first download gives an empty string.
QString title(const GroupedItem& group) {
    if (group.title && !group.title->trimmed().isEmpty())
        return *group.title;
    const DownloadEntity* first = group.first();
    if (!first)
        return {};
    return withoutTrailingNumber(first->title.value_or(first->filenameWithoutExtension()));
}

std::optional<StatusLine> statusLine(const GroupedItem& group, bool compact, const DateTimeText& formatDateTime) {
    const LineCounts c = lineCounts(group);
    QStringList parts;
    const QString phase = phaseLabel(group);
    if (!phase.isEmpty())
        parts << phase;
    // The order of this array is the order of the parts on the line. The downloading row stands
    // for the whole active count, which is why it gets the "active" label below instead of that
    // status's own.
    const std::pair<DownloadStatus, qint64> counted[] = {
        {DownloadStatus::completed, c.completed}, {DownloadStatus::downloading, c.active},
        {DownloadStatus::queued, c.queued},       {DownloadStatus::paused, c.paused},
        {DownloadStatus::failed, c.failed},       {DownloadStatus::cancelled, c.cancelled}};
    for (const auto& [status, count] : counted) {
        if (count <= 0)
            continue;
        const QString label = status == DownloadStatus::downloading ? listText("downloadStatus.active") : labelOf(status);
        parts << statusCountText(label, count);
    }
    if (!compact && group.historyEntry)
        parts << addedOn(group.historyEntry->sortDate, formatDateTime);
    if (parts.isEmpty())
        return std::nullopt;
    // True when completed items are all there is to report: 3 completed qualifies, 3 completed and
    // 1 failed does not, nor does a group still in a preparation phase. The added date is not
    // considered.
    const bool completedOnly = phase.isEmpty() && c.completed >= 1 && c.active == 0 && c.queued == 0 &&
                               c.paused == 0 && c.failed == 0 && c.cancelled == 0;
    return StatusLine{parts.join(kCardFactSeparator), completedOnly};
}

QString formatCounts(const GroupedItem& group) {
    QMap<QString, qint64> counts;
    if (group.historySummary && !group.historySummary->formatCounts.isEmpty()) {
        // Keys that differ in case merge here, so the counts are added, not assigned: "mp4" with 2
        // and "MP4" with 1 give 3 for MP4.
        for (auto it = group.historySummary->formatCounts.cbegin(); it != group.historySummary->formatCounts.cend();
             ++it)
            counts[it.key().toUpper()] += it.value();
    } else {
        // Used without a summary and also when the summary has no format counts. The part after
        // the last dot counts, so "a.tar.gz" adds to GZ; names without a dot or ending in one are
        // skipped.
        for (const DownloadEntity& d : group.downloads) {
            const qsizetype dot = d.filename.lastIndexOf(QLatin1Char('.'));
            if (dot < 0)
                continue;
            const QString extension = d.filename.mid(dot + 1).toLower().trimmed().toUpper();
            if (!extension.isEmpty())
                counts[extension] += 1;
        }
    }
    QStringList extensions = counts.keys();
    std::stable_sort(extensions.begin(), extensions.end(), [](const QString& a, const QString& b) {
        const int ra = formatRank(a);
        const int rb = formatRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    QStringList parts;
    for (const QString& extension : extensions)
        parts << QString::number(counts.value(extension)) + QLatin1Char(' ') + extension;
    return parts.join(QStringLiteral(" + "));
}

// The date is dropped in compact form. Otherwise the history entry's sort date wins over the first
// download's creation time, and a group with neither goes without.
QString tiktokMetadataText(const GroupedItem& group, bool compact, const DateTimeText& formatDateTime) {
    QStringList parts{PlatformStyleHelper::getNameForPlatform(QStringLiteral("tiktok"))};
    const QString counts = formatCounts(group);
    if (!counts.isEmpty())
        parts << counts;
    if (!compact) {
        if (group.historyEntry)
            parts << addedOn(group.historyEntry->sortDate, formatDateTime);
        else if (const DownloadEntity* first = group.first())
            parts << addedOn(first->createdAt, formatDateTime);
    }
    return parts.join(kCardFactSeparator);
}

TikTokPostStatus tiktokPostStatus(const GroupedItem& group) {
    TikTokPostStatus post;
    post.status = group.aggregateStatus();
    // The summary's transfer progress comes first; the downloads are consulted when it has none.
    // If both are unknown, `progress` stays empty and the label shows no percentage.
    post.progress = group.historySummary ? group.historySummary->transferProgress() : std::nullopt;
    if (!post.progress)
        post.progress = DownloadListHelpers::aggregateDeterminateProgress(group.downloads);
    if (post.status != DownloadStatus::completed) {
        post.label = labelOf(post.status);
        // Only these two statuses carry a percentage, as in the status label followed by " 42%".
        const bool showsPercent = post.status == DownloadStatus::downloading || post.status == DownloadStatus::paused;
        if (showsPercent && post.progress)
            post.label += QLatin1Char(' ') + QString::number(DownloadListHelpers::progressPercent(*post.progress)) +
                          QLatin1Char('%');
    }
    switch (post.status) {
    case DownloadStatus::downloading: break;
    case DownloadStatus::completed: post.icon = QStringLiteral("check_circle"); break;
    case DownloadStatus::paused: post.icon = QStringLiteral("pause_circle"); break;
    case DownloadStatus::waitingForNetwork: post.icon = QStringLiteral("wifi_off"); break;
    case DownloadStatus::failed: post.icon = QStringLiteral("error"); break;
    case DownloadStatus::cancelled: post.icon = QStringLiteral("cancel"); break;
    default: post.icon = QStringLiteral("pending"); break;
    }
    return post;
}

// The summary decides when present: 5 outputs with 4 completed is false even if every listed
// download is complete, and zero outputs is false too. Without a summary, an empty download list
// gives true.
bool allCompleted(const GroupedItem& group) {
    if (const auto& s = group.historySummary)
        return s->outputCount > 0 && s->outputCount == s->completedCount;
    return std::all_of(group.downloads.cbegin(), group.downloads.cend(),
                       [](const DownloadEntity& d) { return d.status == DownloadStatus::completed; });
}

// Overrides the shared status colours for waiting and processing states; the remaining statuses
// fall through to `DownloadListHelpers`.
QColor statusColor(const DownloadListPalette& p, DownloadStatus status) {
    switch (status) {
    case DownloadStatus::pending:
    case DownloadStatus::queued: return p.roles.textSecondary;
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting: return argb(p.dark ? 0xFF8B5CF6 : 0xFF7C3AED);
    default: return DownloadListHelpers::statusColor(p, status);
    }
}

QColor kindColor(const DownloadListPalette& p, GroupedItemKind kind) {
    switch (kind) {
    case GroupedItemKind::imageCarousel: return argb(p.dark ? 0xFF8B5CF6 : 0xFF7C3AED);
    case GroupedItemKind::ytSourcePlaylist: return p.tone.info;
    case GroupedItemKind::userPlaylist: return p.roles.accent;
    case GroupedItemKind::batch: return argb(p.dark ? 0xFFCBD5E1 : 0xFF475569);
    case GroupedItemKind::tiktokPost: return p.roles.textSecondary;
    }
    return p.roles.accent;
}

QString kindIcon(GroupedItemKind kind) {
    switch (kind) {
    case GroupedItemKind::imageCarousel: return QStringLiteral("photo_library");
    case GroupedItemKind::ytSourcePlaylist: return QStringLiteral("ondemand_video");
    case GroupedItemKind::userPlaylist: return QStringLiteral("bookmark");
    case GroupedItemKind::batch: return QStringLiteral("queue");
    case GroupedItemKind::tiktokPost: return QStringLiteral("perm_media");
    }
    return QStringLiteral("playlist_play");
}

// Computes the relative luminance from linearised channels. At about 0.179 black and white
// contrast equally with the chip, so the threshold picks the more readable one: 0xFFCBD5E1 is near
// 0.66 and takes black, 0xFF475569 near 0.09 and takes white.
QColor countChipTextColor(const QColor& kindColor) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * linear(kindColor.redF()) + 0.7152 * linear(kindColor.greenF()) +
                             0.0722 * linear(kindColor.blueF());
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

bool usesNeutralDepth(const GroupedItem& group) {
    return (group.kind == GroupedItemKind::tiktokPost || group.historySummary) && group.expectedCount() > 1;
}

// The platform is compared trimmed and in lower case, so " YouTube " also hides the badge. A group
// without a first download shows it, unless its kind is `ytSourcePlaylist`.
bool showsKindBadge(const GroupedItem& group) {
    if (group.kind == GroupedItemKind::ytSourcePlaylist)
        return false;
    const DownloadEntity* first = group.first();
    return !first || first->platform.trimmed().toLower() != QStringLiteral("youtube");
}

} // namespace korvel::GroupedCards
