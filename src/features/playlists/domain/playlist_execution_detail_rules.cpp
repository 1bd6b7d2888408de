/*
 * Turns an execution, its items and their downloads into the plain values a detail view shows:
 * page counts, allowed actions, translation keys, folder and header text, and the kind of card.
 * The functions keep no state and can be called in any order. Several of them are ordered choices
 * in which the first matching case wins, so moving a case changes what is shown.
 */
#include "features/playlists/domain/playlist_execution_detail_rules.h"

#include "core/utils/blank_text.h"

#include <QDir>

namespace korvel::PlaylistExecutionDetailRules {

using RuleItemState = PlaylistExecutionItemState;

QList<int> pageSizes()
{
    return {10, 20, 50, 100};
}

// Rounds the page count up: 45 items at 20 a page give (45 + 19) / 20 = 3 pages, and asking for
// page 5 shows page 2, as pages count from 0. A size below 1 is treated as 1 to avoid dividing by
// zero. An empty or unknown total still gives one page, which keeps the upper bound of the clamp
// from falling below 0.
Paging paging(const PlaylistExecutionSession& execution, int page, int pageSize)
{
    const qint64 total = execution.resolvedTotal.value_or(execution.reportedTotal.value_or(0));
    const qint64 size = std::max(pageSize, 1);
    Paging out;
    out.pageCount = total <= 0 ? 1 : int((total + size - 1) / size);
    out.shownPage = std::clamp(page, 0, out.pageCount - 1);
    return out;
}

// A list of 4 and 7 with a column of 9 gives 4, 7, 9; with a column of 7 it stays 4, 7, so no
// download is named twice by the column.
QList<qint64> downloadIdsFor(const PlaylistExecutionItem& item)
{
    QList<qint64> ids = item.downloadIds;
    if (item.downloadId && !ids.contains(*item.downloadId))
        ids << *item.downloadId;
    return ids;
}

// Completed and skipped items are refused although they have ended too, and so is any item still
// on its way.
bool isPlaceholderDeletable(const PlaylistExecutionItem& item)
{
    switch (item.state) {
    case RuleItemState::failed:
    case RuleItemState::needsAttention:
    case RuleItemState::missed:
    case RuleItemState::cancelled: return true;
    default: return false;
    }
}

// The same states as for deletion except cancelled, which can be deleted but is not offered a
// retry.
bool offersItemRetry(const PlaylistExecutionItem& item)
{
    return item.state == RuleItemState::failed || item.state == RuleItemState::needsAttention || item.state == RuleItemState::missed;
}

bool showsItemProgress(const PlaylistExecutionItem& item)
{
    return item.state == RuleItemState::enriching || item.state == RuleItemState::extracting;
}

namespace {

// Only live-watch items get past the first test. A recovery retry is named ahead of a running
// check, and a probe owner made only of spaces counts as no owner. The start time accompanies the
// last label alone and may be empty.
ItemLabel skeletonLabel(const PlaylistExecutionItem& item)
{
    if (!item.isLiveWatch())
        return {QStringLiteral("playlistExecution.waiting")};
    if (item.archiveFallbackState == QLatin1String("startup_grace_retry"))
        return {QStringLiteral("playlistExecution.recovering")};
    if (!item.probeLeaseOwnerId.value_or(QString()).trimmed().isEmpty())
        return {QStringLiteral("playlistExecution.checkingLive")};
    return {QStringLiteral("playlistExecution.waitingForLive"), item.scheduledStartAt};
}

} // namespace

// The switch has no default and names each state, so a compiler that checks enum switches can
// point out a new one. The return after it covers values outside the enum.
ItemLabel itemLabel(const PlaylistExecutionItem& item)
{
    switch (item.state) {
    case RuleItemState::skeleton: return skeletonLabel(item);
    case RuleItemState::enriching: return {QStringLiteral("playlistExecution.loadingDetails")};
    case RuleItemState::extracting: return {QStringLiteral("downloadStatus.extracting")};
    case RuleItemState::queued: return {QStringLiteral("downloadStatus.queued")};
    case RuleItemState::downloading: return {QStringLiteral("downloadStatus.active")};
    case RuleItemState::postProcessing: return {QStringLiteral("downloadStatus.postProcessing")};
    case RuleItemState::completed: return {QStringLiteral("downloadStatus.completed")};
    case RuleItemState::failed:
    case RuleItemState::needsAttention: return {QStringLiteral("downloadStatus.failed")};
    case RuleItemState::missed: return {QStringLiteral("playlistExecution.missed")};
    case RuleItemState::skipped: return {QStringLiteral("playlistExecution.skipped")};
    case RuleItemState::cancelled: return {QStringLiteral("downloadStatus.cancelled")};
    case RuleItemState::awaitingChoice: return {QStringLiteral("downloadStatus.awaitingChoice")};
    }
    return {QStringLiteral("downloadStatus.failed")};
}

// Joins destination and name when both are given: "D:/Music/" and "Mix" become "D:/Music/Mix", as
// cleanPath removes the doubled slash. With one of them it returns that one alone, and with
// neither the execution's title.
QString plannedFolderLabel(const PlaylistExecutionSession& execution)
{
    const QString destination = trimmedOr(execution.destinationPath);
    const QString name = trimmedOr(execution.requestedCollectionName);
    if (!destination.isEmpty() && !name.isEmpty())
        return QDir::cleanPath(destination + QLatin1Char('/') + name);
    if (!destination.isEmpty())
        return destination;
    if (!name.isEmpty())
        return name;
    return execution.title;
}

// A control failure hides the organization notice, and either hides the uploader. Only the fields
// belonging to the chosen kind are filled; the others keep their defaults, and a blank uploader
// leaves the kind at none.
HeaderLine headerLine(const PlaylistExecutionSession& execution, bool organizationRetry)
{
    HeaderLine line;
    if (const auto failure = execution.controlFailure()) {
        line.kind = HeaderLineKind::controlFailure;
        line.succeeded = failure->succeeded;
        line.failed = failure->failed;
    } else if (organizationRetry) {
        line.kind = HeaderLineKind::organizationWaiting;
        line.count = execution.resolvedTotal.value_or(execution.reportedTotal.value_or(0));
    } else if (const QString uploader = trimmedOr(execution.uploader); !uploader.isEmpty()) {
        line.kind = HeaderLineKind::uploader;
        line.uploader = uploader;
    }
    return line;
}

// The size is tested first, so a lone download is drawn as single even when it comes from a TikTok
// post.
ItemCards itemCards(const DownloadRecords& downloads)
{
    if (downloads.isEmpty())
        return {ItemCardKind::placeholder};
    if (downloads.size() == 1)
        return {ItemCardKind::single};
    // Collects the distinct post ids. Three downloads sharing one id form a post group; two
    // different ids, or no id at all, fall through to several.
    QStringList posts;
    for (const DownloadEntity& download : downloads)
        if (download.sourceKind == QLatin1String("tiktok_post") && download.sourceSelectionId
            && !posts.contains(*download.sourceSelectionId))
            posts << *download.sourceSelectionId;
    if (posts.size() == 1)
        return {ItemCardKind::tiktokPost, posts.first()};
    return {ItemCardKind::several};
}

} // namespace korvel::PlaylistExecutionDetailRules
