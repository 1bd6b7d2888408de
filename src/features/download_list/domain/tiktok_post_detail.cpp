/*
 * Derives the texts, link, folder target and selection changes of a TikTok post's detail view from
 * its downloads. The functions keep no state and mostly take the first download that offers a
 * usable value, so the order of the list passed in decides the result. The description builds on
 * the format and status summaries, and the selection toggle on the select-all state.
 */
#include "features/download_list/domain/tiktok_post_detail.h"

#include "core/l10n/app_localizations.h"
#include "features/download_model/domain/services/output_metadata_policy.h"

#include <QMap>

namespace korvel {

QString tikTokPostStatusSummary(const DownloadRecords& downloads) {
    // The order the statuses are listed in, running work first and completed last. The text is
    // built by walking this array, so a status left out of it would be counted but not shown.
    static const DownloadStatus order[] = {
        DownloadStatus::downloading, DownloadStatus::postProcessing, DownloadStatus::merging,
        DownloadStatus::remuxing,    DownloadStatus::converting,     DownloadStatus::queued,
        DownloadStatus::pending,     DownloadStatus::waitingForNetwork, DownloadStatus::paused,
        DownloadStatus::failed,      DownloadStatus::cancelled,      DownloadStatus::completed};
    QMap<DownloadStatus, int> counts;
    for (const DownloadEntity& d : downloads)
        counts[d.status] += 1;
    QStringList parts;
    for (const DownloadStatus status : order) {
        if (counts.value(status) > 0)
            parts << AppLocalizations::tr(DownloadStatusX::displayLabelKey(status)) + QLatin1Char(' ') +
                         QString::number(counts.value(status));
    }
    if (parts.size() == 1)
        return parts.first() + QLatin1Char('/') + QString::number(downloads.size());
    return parts.join(QStringLiteral(" / "));
}

namespace TikTokPostDetail {

QString title(const GroupedItem& post, const DownloadRecords& ordered) {
    const QString own = post.title.value_or(QString()).trimmed();
    if (!own.isEmpty())
        return own;
    if (ordered.isEmpty())
        return QStringLiteral("TikTok post");
    return ordered.first().title.value_or(ordered.first().filenameWithoutExtension());
}

QString formatSummary(const DownloadRecords& ordered) {
    QStringList labels;
    QMap<QString, int> counts;
    for (const DownloadEntity& d : ordered) {
        // Only the part after the last dot counts: "clip.final.MP4" gives MP4. A name without a
        // dot, or one ending in a dot, leaves an empty label and becomes FILE.
        const QStringList parts = d.filename.split(QLatin1Char('.'));
        const QString extension = parts.size() < 2 ? QString() : QLatin1Char('.') + parts.last().toLower();
        QString label = extension.mid(extension.startsWith(QLatin1Char('.')) ? 1 : 0).trimmed().toUpper();
        if (label.isEmpty())
            label = QStringLiteral("FILE");
        // The list keeps the order of first occurrence, which the map alone would lose because
        // QMap iterates by key.
        if (!counts.contains(label))
            labels << label;
        counts[label] += 1;
    }
    QStringList parts;
    for (const QString& label : labels)
        parts << QString::number(counts.value(label)) + QLatin1Char(' ') + label;
    return parts.join(QStringLiteral(" + "));
}

QString sourceUrl(const DownloadRecords& ordered) {
    // Both addresses of one download are tried before the next download, so the first one's
    // browser URL wins over the second one's collection URL.
    for (const DownloadEntity& d : ordered) {
        const QString collection = d.sourceCollectionUrl.value_or(QString()).trimmed();
        if (!collection.isEmpty())
            return collection;
        const QString browser = d.browserUrl();
        if (!browser.isEmpty())
            return browser;
    }
    return {};
}

std::optional<DownloadEntity> folderTarget(const DownloadRecords& ordered) {
    for (const DownloadEntity& d : ordered) {
        if (d.status == DownloadStatus::completed)
            return d;
    }
    return std::nullopt;
}

QString description(const DownloadRecords& ordered) {
    QStringList parts;
    for (const DownloadEntity& d : ordered) {
        const QString uploader = d.uploader.value_or(QString()).trimmed();
        if (!uploader.isEmpty()) {
            parts << uploader;
            break;
        }
    }
    // Both summaries are empty for a post without downloads; skipping them avoids a dangling
    // separator. A full result reads like "ann / 1 MP4 + 2 JPG / Completed 3/3".
    for (const QString& part : {formatSummary(ordered), tikTokPostStatusSummary(ordered)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" / "));
}

SelectAllState selectAllState(const QSet<qint64>& postIds, const QSet<qint64>& selection) {
    // QSet::contains holds for an empty set, so without the first check a post with no ids would
    // read as fully selected.
    if (!postIds.isEmpty() && selection.contains(postIds))
        return SelectAllState::all;
    return postIds.intersects(selection) ? SelectAllState::some : SelectAllState::none;
}

QSet<qint64> toggledSelection(const QSet<qint64>& postIds, const QSet<qint64>& selection) {
    QSet<qint64> next = selection;
    // With post ids {1, 2} and selection {2, 9} the state is `some`, so the result is {1, 2, 9}; a
    // second press finds `all` and leaves {9}.
    if (selectAllState(postIds, selection) == SelectAllState::all)
        next.subtract(postIds);
    else
        next.unite(postIds);
    return next;
}

QList<DownloadEntity> photoThumbnailCandidates(const DownloadRecords& downloads) {
    QList<DownloadEntity> candidates;
    for (const DownloadEntity& d : downloads) {
        // A path made only of whitespace counts as missing, so such a photo is still a candidate.
        if (!d.localThumbnailPath.value_or(QString()).trimmed().isEmpty())
            continue;
        const auto output = TikTokPostOutput::fromDownload(d);
        if (output && output->selector == TikTokMediaSelector::photo)
            candidates << d;
    }
    return candidates;
}

} // namespace TikTokPostDetail

} // namespace korvel
