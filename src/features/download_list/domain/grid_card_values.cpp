/*
 * Builds the texts of a single download's grid card and the full set of values for a group or
 * execution card. A group card is filled in steps: the counts and the source come first because
 * the metadata line reads both, then the thumbnails, the title and the metadata. An execution
 * shown as one item leaves this path early and takes its title, source and status from the list
 * row's values. Counts may come from a history summary, a session, an execution summary or the
 * listed downloads, and each count chooses among them separately.
 */
#include "features/download_list/domain/grid_card_values.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/blank_text.h"
#include "core/utils/files/file_utils.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/execution_row.h"
#include "features/download_list/domain/grouped_card_values.h"
#include "features/download_list/domain/download_list_text.h"

#include <algorithm>

namespace korvel::GridCards {

namespace {

QString count(qint64 n) { return QString::number(n); }

QString statusCount(const char* key, qint64 n) { return statusCountText(listText(key), n); }

template <class Test> qint64 countOf(const DownloadRecords& downloads, Test test) {
    return std::count_if(downloads.cbegin(), downloads.cend(), test);
}

// True for an empty list, so countLabel() rules that case out before it asks.
template <class Test> bool all(const DownloadRecords& downloads, Test test) {
    return std::all_of(downloads.cbegin(), downloads.cend(), [&](const DownloadEntity& d) { return test(d.filename); });
}

// A carousel counts as images whatever its files are. Otherwise the downloads must all be of one
// kind: a video next to an image gets the neutral item label, and a list without downloads is
// labelled as videos.
QString countLabel(const GroupedItem* group, const DownloadRecords& downloads, qint64 total) {
    const auto label = [total](const char* key) {
        return AppLocalizations::trPlural(QLatin1String(key), total, {{QStringLiteral("count"), count(total)}});
    };
    if (group && group->kind == GroupedItemKind::imageCarousel)
        return label("home.mediaCount.image");
    if (!downloads.isEmpty()) {
        if (all(downloads, &FileUtils::isAudioFile))
            return label("home.mediaCount.audio");
        if (all(downloads, &FileUtils::isImageFile))
            return label("home.mediaCount.image");
        if (!all(downloads, &FileUtils::isVideoFile))
            return label("rightPanel.playlistTab.itemCount");
    }
    return label("home.mediaCount.video");
}

// The single video is tested first, so it overrides the kind of a group that is also set.
QString gridKindIcon(const GroupGridInput& input, bool singleVideo) {
    if (singleVideo)
        return QStringLiteral("videocam");
    if (!input.group)
        return QStringLiteral("playlist_play");
    switch (input.group->kind) {
    case GroupedItemKind::imageCarousel: return QStringLiteral("photo_library");
    case GroupedItemKind::batch: return QStringLiteral("layers");
    case GroupedItemKind::tiktokPost: return QStringLiteral("perm_media");
    default: return QStringLiteral("playlist_play");
    }
}

QString firstTitle(const DownloadRecords& downloads) {
    // This check must stay ahead of first(), which may not be called on an empty list.
    if (downloads.isEmpty())
        return AppLocalizations::tr(QStringLiteral("youtubePlaylist.title"));
    const DownloadEntity& first = downloads.first();
    return GroupedCards::withoutTrailingNumber(first.title.value_or(first.filenameWithoutExtension()));
}

void countAll(const GroupGridInput& input, GroupGridValues& v) {
    const DownloadRecords& downloads = input.downloads;
    const GroupedItem* group = input.group;
    const auto& summary = input.executionSummary;
    const auto completed = [](const DownloadEntity& d) { return d.status == DownloadStatus::completed; };
    const auto settled = [](const DownloadEntity& d) {
        return d.status == DownloadStatus::completed || d.status == DownloadStatus::failed ||
               d.status == DownloadStatus::cancelled;
    };
    const qint64 listed = downloads.size();
    // A summary that counts 0 items is passed over, so the total can still come from the
    // execution, the group or the list.
    if (summary && summary->itemCount > 0) {
        v.totalCount = summary->itemCount;
    } else if (const qint64 reported = input.execution ? input.execution->resolvedTotal.value_or(
                                                             input.execution->reportedTotal.value_or(0))
                                                       : 0;
               reported > 0) {
        // More downloads can be listed than the source reported. Taking the larger number keeps
        // the total from falling below the list: 8 reported and 10 listed give 10.
        v.totalCount = std::max(reported, listed);
    } else {
        v.totalCount = group ? group->expectedCount() : listed;
    }
    // A group's history summary comes first. A group without listed downloads relies on its
    // session, since counting an empty list would give 0. All other cards use the execution
    // summary or count the downloads.
    if (group && group->historySummary)
        v.completedCount = group->historySummary->completedCount;
    else if (group && downloads.isEmpty())
        v.completedCount = group->session ? group->session->completed : 0;
    else
        v.completedCount = summary ? summary->completedCount : countOf(downloads, completed);
    if (group && group->historySummary)
        v.activeCount = group->historySummary->activeCount;
    else
        v.activeCount = summary ? summary->activeCount
                                : countOf(downloads, [](const DownloadEntity& d) {
                                      return DownloadStatusX::isActive(d.status);
                                  });
    // A group with neither downloads nor a session matches no branch and keeps the initial failed
    // and processed counts.
    if (!group) {
        v.failedCount = summary ? summary->failedCount
                                : countOf(downloads, [](const DownloadEntity& d) {
                                      return d.status == DownloadStatus::failed;
                                  });
        // Missed items count as processed, so the bar can fill up without them: 6 completed, 1
        // failed, 1 cancelled and 2 missed make 10 of 10.
        v.processedCount = summary ? summary->completedCount + summary->failedCount + summary->cancelledCount +
                                         summary->missedCount
                                   : countOf(downloads, settled);
    } else if (!downloads.isEmpty()) {
        v.failedCount = group->failedCount();
        v.processedCount = group->processedCount();
    } else if (group->session) {
        v.failedCount = group->session->failed;
        // Skipped items count as processed too, though they are neither completed nor failed.
        v.processedCount = group->session->completed + group->session->failed + group->session->skipped;
    }
    // The first test avoids dividing by zero, and the casts avoid integer division, which would
    // turn 3 of 12 into 0 instead of 0.25. The clamp is needed because both numbers may come from
    // different sources, so the processed count can exceed the total.
    v.progress = v.totalCount < 1 ? 0 : std::clamp(double(v.processedCount) / double(v.totalCount), 0.0, 1.0);
}

// Address and platform fall back separately, in the order execution, history summary, first
// download. A summary with only a platform therefore still takes its address from the first
// download.
void describeSource(const GroupGridInput& input, GroupGridValues& v) {
    const DownloadEntity* first = input.downloads.isEmpty() ? nullptr : &input.downloads.first();
    // The conditional yields a temporary, which this const reference keeps alive until the
    // function returns.
    const auto& summary = input.group ? input.group->historySummary : std::nullopt;
    if (input.execution) {
        v.sourceUrl = trimmedOr(input.execution->canonicalSourceUrl, input.execution->sourceUrl);
    } else if (summary && summary->sourceUrl) {
        v.sourceUrl = *summary->sourceUrl;
    } else if (first) {
        v.sourceUrl = first->browserUrl();
    }
    if (input.execution)
        v.sourcePlatform = input.execution->sourcePlatform;
    else if (summary && summary->platform)
        v.sourcePlatform = *summary->platform;
    else if (first)
        v.sourcePlatform = first->platform;
    else
        v.sourcePlatform = QStringLiteral("unknown");
    if (v.sourcePlatform.trimmed().toLower() == QLatin1String("unknown"))
        v.favicon = DownloadListHelpers::sourceFaviconUri(v.sourceUrl);
}

// The summary's first thumbnail wins unless it is blank. The execution's own thumbnail is used
// only when its platform is known.
std::optional<QString> executionThumbnailFallback(const GroupGridInput& input) {
    if (input.executionSummary && input.executionSummary->firstThumbnail) {
        const QString trimmed = input.executionSummary->firstThumbnail->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (input.execution && input.execution->sourcePlatform.trimmed().toLower() != QLatin1String("unknown"))
        return input.execution->thumbnail;
    return std::nullopt;
}

QString metadata(const GroupGridInput& input, const GroupGridValues& v) {
    QStringList parts;
    const QString source = DownloadListHelpers::sourceDisplayName(v.sourcePlatform, v.sourceUrl);
    if (!source.isEmpty())
        parts << source;
    parts << countLabel(input.group, input.downloads, v.totalCount);
    if (v.failedCount > 0)
        parts << statusCount("downloadStatus.failed", v.failedCount);
    const auto failure = input.execution ? input.execution->controlFailure() : std::nullopt;
    // A control failure takes the place of the active count, so the two are not shown together.
    // The completed count follows in either case.
    if (failure) {
        parts << AppLocalizations::tr(QStringLiteral("batchOps.partialFailure"), {},
                                      {{QStringLiteral("succeeded"), count(failure->succeeded)},
                                       {QStringLiteral("failed"), count(failure->failed)}});
    } else if (v.activeCount > 0) {
        parts << statusCount("downloadStatus.active", v.activeCount);
    }
    if (v.completedCount > 0)
        parts << statusCount("downloadStatus.completed", v.completedCount);
    return parts.join(kCardFactSeparator);
}

// Needs `input.execution`, which is dereferenced without a test. groupGridCard() ensures this, as
// `singleVideo` is true only with an execution.
void describeSingleVideo(const GroupGridInput& input, GroupGridValues& v) {
    const PlaylistExecutionListItem item{*input.execution, input.downloads, input.executionSummary};
    // The card reads neither the detail text nor the sign-in offer, so an empty date and `false`
    // are enough here.
    const auto row = ExecutionRows::sourceExecutionItemRow(item, false, [](const QDateTime&) { return QString(); });
    v.title = row.title;
    v.sourcePlatform = row.platform;
    v.sourceUrl = row.sourceUrl;
    // Assigned in both cases, so a favicon left by describeSource() is cleared when the row names
    // a known platform.
    v.favicon = v.sourcePlatform.trimmed().toLower() == QLatin1String("unknown")
                    ? DownloadListHelpers::sourceFaviconUri(v.sourceUrl)
                    : std::nullopt;
    QStringList parts;
    const QString source = DownloadListHelpers::sourceDisplayName(row.platform, row.sourceUrl);
    if (!source.isEmpty())
        parts << source;
    parts << AppLocalizations::tr(QStringLiteral("navigation.video"));
    v.metadata = parts.join(kCardFactSeparator);
    v.statusText = row.statusLabel;
    v.statusIsError = SourceExecutionItemView{*input.execution, input.executionSummary.toOptional()}.isFailure();
}

} // namespace

// A missing title and a blank one both end in the filename without its extension.
QString downloadTitle(const DownloadEntity& download) {
    const QString trimmed = download.title.value_or(download.filenameWithoutExtension()).trimmed();
    return trimmed.isEmpty() ? download.filenameWithoutExtension() : trimmed;
}

QString downloadMetadata(const DownloadEntity& download) {
    QStringList parts;
    // The result of startsWith() serves as the offset: true skips one character and false none, so
    // both ".mp4" and "mp4" become "MP4".
    const QString extension = download.fileExtension().mid(download.fileExtension().startsWith(QLatin1Char('.')))
                                  .toUpper();
    if (!extension.isEmpty())
        parts << extension;
    // A quality that only repeats the extension is dropped. It is upper-cased for the comparison
    // because the extension already is: "mp3" matches "MP3".
    if (const auto quality = DownloadListHelpers::displayQualityLabel(DownloadListHelpers::effectiveQualityLabel(download));
        quality && quality->toUpper() != extension)
        parts << *quality;
    // The transfer metric replaces the size. Without a metric, an active download shows no size,
    // and neither does one whose total is 0.
    if (const auto metric = DownloadListHelpers::transferMetric(download))
        parts << *metric;
    else if (!download.isActive() && download.totalBytes > 0)
        parts << FileUtils::formatBytes(download.totalBytes);
    return parts.join(kCardFactSeparator);
}

// Empty unless an attempt is known and the download is active, so an old attempt number does not
// show on an ended download. The maximum is fixed text and is not compared with `attempt`.
QString recoveryLabel(const DownloadEntity& download, std::optional<int> attempt) {
    if (!attempt || !DownloadStatusX::isActive(download.status))
        return {};
    return AppLocalizations::tr(QStringLiteral("downloads.retrying"), {},
                                {{QStringLiteral("attempt"), count(*attempt)}, {QStringLiteral("max"), QStringLiteral("3")}});
}

// A missing uploader and a blank one are treated alike: the phase then stands alone, without a
// separator.
QString provisionalMetadata(const std::optional<QString>& uploader, ExtractionProvisionalPhase phase) {
    const QString phaseLabel = DownloadListHelpers::extractionPhaseLabel(phase);
    const QString who = uploader.value_or(QString()).trimmed();
    return who.isEmpty() ? phaseLabel : who + QStringLiteral(" · ") + phaseLabel;
}

GroupGridValues groupGridCard(const GroupGridInput& input) {
    // The copy lets the group's downloads replace the caller's, so all the steps below work on the
    // same list.
    GroupGridInput in = input;
    if (in.group)
        in.downloads = in.group->downloads;
    GroupGridValues v;
    // The group's id is preferred. An empty one falls through to the execution's, and with neither
    // the identity stays empty.
    v.identity = in.group && !in.group->groupId.isEmpty() ? in.group->groupId
                 : in.execution                        ? in.execution->id
                                                       : QString();
    v.singleVideo = in.execution && in.execution->projectsAsHistoryItem();
    v.kindIcon = gridKindIcon(in, v.singleVideo);
    countAll(in, v);
    describeSource(in, v);
    const std::optional<QString> fallback = executionThumbnailFallback(in);
    v.thumbnail = DownloadListHelpers::playlistRepresentativeThumbnail(in.downloads, fallback);
    v.remoteThumbnail = DownloadListHelpers::playlistRepresentativeThumbnail(in.downloads, fallback, false);
    // The counts, progress, icon and thumbnails set above stay as they are; the title rules below
    // do not apply to a single video.
    if (v.singleVideo) {
        describeSingleVideo(in, v);
        return v;
    }
    // Blank titles are passed over, so the search goes on from the execution to the group, then to
    // its session and finally to the first download.
    if (in.execution && !in.execution->title.trimmed().isEmpty())
        v.title = in.execution->title.trimmed();
    else if (in.group && in.group->title && !in.group->title->trimmed().isEmpty())
        v.title = in.group->title->trimmed();
    else if (in.group && in.group->session && !in.group->session->title.trimmed().isEmpty())
        v.title = in.group->session->title.trimmed();
    else
        v.title = firstTitle(in.downloads);
    v.metadata = metadata(in, v);
    return v;
}

} // namespace korvel::GridCards
