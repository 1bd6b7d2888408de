/*
 * Turns an execution and its downloads into the values of two kinds of list row: the playlist row
 * and the row of an execution shown as one item. The playlist row settles its counts and total
 * first, because its flags and texts are derived from them. Its status text follows a fixed order:
 * a control failure, a pause, a live note from the summary, then the session state. The item row
 * takes most values from SourceExecutionItemView and shares the play, folder and failure-text
 * helpers with the playlist row. Nothing is kept between calls.
 */
#include "features/download_list/domain/execution_row.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/json.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/download_list_text.h"

#include <algorithm>

namespace korvel::ExecutionRows {

namespace {

const QString kBullet = QStringLiteral("  •  ");

QString number(qint64 n) {
    return QString::number(n);
}

// The plural form follows the total and not the done count, so 1 of 5 takes the form for 5.
QString progressOf(qint64 done, qint64 total) {
    return AppLocalizations::trPlural(
        QStringLiteral("home.mediaProgressVideo"), total,
        {{QStringLiteral("done"), number(done)}, {QStringLiteral("count"), number(total)}});
}

QString videoCount(qint64 count) {
    return AppLocalizations::trPlural(QStringLiteral("home.mediaCount.video"), count,
                                      {{QStringLiteral("count"), number(count)}});
}

// One status text with its counts; the pieces the rules combine.
class StatusPieces {
public:
    StatusPieces(const ExecutionCounts& counts, std::optional<qint64> total)
        : m_counts(counts)
        , m_total(total) {}

    // With a known total the count is written even when it is zero, as in 0 of 12. Without a
    // total, zero leaves the bare label and 3 appends the text for three videos.
    QString progress(const QString& label, qint64 n) const {
        if (m_total)
            return label + QLatin1Char(' ') + progressOf(n, *m_total);
        return n == 0 ? label : label + QLatin1Char(' ') + videoCount(n);
    }
    // Works on its own copy of the text. Zero counts add nothing, so 2 failed and 0 cancelled
    // append just the failed part.
    QString details(QString text) const {
        if (m_counts.failed > 0)
            text += kBullet + listText("downloadStatus.failed") + QLatin1Char(' ') + number(m_counts.failed);
        if (m_counts.cancelled > 0)
            text += kBullet + listText("downloadStatus.cancelled") + QLatin1Char(' ') + number(m_counts.cancelled);
        return text;
    }
    // Uses the summary's item count when the session knows no total. A base of zero drops the
    // numbers, so the text does not read as 1 of 0.
    QString live(const char* label, qint64 n, qint64 itemCount) const {
        const qint64 base = m_total.value_or(itemCount);
        return base > 0 ? listText(label) + QLatin1Char(' ') + progressOf(n, base) : listText(label);
    }
    // Failures lead and cancellations follow; if there were only cancellations, these lead
    // instead. With 2 failed, 1 cancelled and a total of 5 it gives failed 2 of 5, then cancelled
    // 1. With neither, the bare failed label remains.
    QString failedText() const {
        if (m_counts.failed > 0) {
            QString text = progress(listText("downloadStatus.failed"), m_counts.failed);
            if (m_counts.cancelled > 0)
                text +=
                    kBullet + listText("downloadStatus.cancelled") + QLatin1Char(' ') + number(m_counts.cancelled);
            return text;
        }
        return m_counts.cancelled > 0 ? progress(listText("downloadStatus.cancelled"), m_counts.cancelled)
                                      : listText("downloadStatus.failed");
    }
    // Cancelled items lead here, so the tail lists completed and failed ones. Passing this text
    // through details() would write the cancelled and failed counts twice.
    QString cancelledText() const {
        QString text = progress(listText("downloadStatus.cancelled"), m_counts.cancelled);
        if (m_counts.completed > 0)
            text += kBullet + listText("downloadStatus.completed") + QLatin1Char(' ') + number(m_counts.completed);
        if (m_counts.failed > 0)
            text += kBullet + listText("downloadStatus.failed") + QLatin1Char(' ') + number(m_counts.failed);
        return text;
    }

private:
    ExecutionCounts m_counts;
    std::optional<qint64> m_total;
};

// Tests presence and not size, so a resolved total of 0 still wins over a reported one.
std::optional<qint64> totalOf(const PlaylistExecutionSession& session) {
    return session.resolvedTotal ? session.resolvedTotal : session.reportedTotal;
}

// The order of the tests is the priority: one recovering item hides those being checked, and these
// hide the waiting ones. Waiting is mentioned only while nothing is active.
std::optional<QString> liveNote(const StatusPieces& pieces, const PlaylistExecutionHistorySummary& s) {
    if (s.recoveringCount > 0)
        return pieces.live("playlistExecution.recovering", s.recoveringCount, s.itemCount);
    if (s.checkingLiveCount > 0)
        return pieces.live("playlistExecution.checkingLive", s.checkingLiveCount, s.itemCount);
    if (s.activeCount == 0 && s.waitingLiveCount > 0)
        return pieces.live("playlistExecution.waitingForLive", s.waitingLiveCount, s.itemCount);
    // Missed items are mentioned only once each item has an outcome. Of 5 items, 3 completed, 1
    // failed and 1 missed add up to 5 and show the note; with one still running the sum is 4 and
    // the state text stays.
    if (s.missedCount > 0 &&
        s.completedCount + s.failedCount + s.cancelledCount + s.missedCount == s.itemCount)
        return pieces.live("playlistExecution.missed", s.missedCount, s.itemCount);
    return std::nullopt;
}

QString partialFailureText(const PlaylistExecutionControlFailure& failure) {
    return AppLocalizations::tr(QStringLiteral("batchOps.partialFailure"), {},
                                {{QStringLiteral("succeeded"), number(failure.succeeded)},
                                 {QStringLiteral("failed"), number(failure.failed)}});
}

// One completed audio or video file is enough; images and unfinished downloads do not count.
bool canPlay(const DownloadRecords& downloads) {
    return std::any_of(downloads.cbegin(), downloads.cend(), [](const DownloadEntity& d) {
        return d.status == DownloadStatus::completed &&
               (FileUtils::isVideoFile(d.filename) || FileUtils::isAudioFile(d.filename));
    });
}

// Any listed download is enough, finished or not. With none listed, the session must have a
// collection path that is not blank.
bool canOpenFolder(const PlaylistExecutionListItem& item) {
    return !item.downloads.isEmpty() ||
           !item.session->resolvedCollectionPath.value_or(QString()).trimmed().isEmpty();
}

ExecutionCounts countsOf(const PlaylistExecutionListItem& item) {
    // The summary replaces counting the listed downloads; the two are not added up. The braces
    // fill ExecutionCounts by position, so this order must follow the order of its fields.
    if (item.summary)
        return {item.summary->completedCount, item.summary->failedCount, item.summary->cancelledCount};
    ExecutionCounts counts;
    for (const DownloadEntity& d : item.downloads) {
        counts.completed += d.status == DownloadStatus::completed ? 1 : 0;
        counts.failed += d.status == DownloadStatus::failed ? 1 : 0;
        counts.cancelled += d.status == DownloadStatus::cancelled ? 1 : 0;
    }
    return counts;
}

// Has its own priority: missed comes before waiting, while liveNote() tests waiting first. The
// item row's label comes from its view, so this order affects only the symbol.
LiveExecutionIcon liveIcon(const SharedOptional<PlaylistExecutionHistorySummary>& summary) {
    if (!summary)
        return LiveExecutionIcon::downloading;
    if (summary->recoveringCount > 0)
        return LiveExecutionIcon::recovering;
    if (summary->checkingLiveCount > 0)
        return LiveExecutionIcon::checkingLive;
    if (summary->missedCount > 0)
        return LiveExecutionIcon::missed;
    if (summary->waitingLiveCount > 0)
        return LiveExecutionIcon::waitingForLive;
    return LiveExecutionIcon::downloading;
}

} // namespace

QString statusText(const PlaylistExecutionSession& session, const ExecutionCounts& counts,
                   const SharedOptional<PlaylistExecutionHistorySummary>& summary) {
    if (const auto failure = session.controlFailure())
        return partialFailureText(*failure);
    // The pause shows as soon as it is requested, whatever the running state. An execution that
    // has already ended keeps its result text.
    if (!isTerminal(session.state) && session.controlIntent == PlaylistExecutionControlIntent::pause)
        return listText("downloadStatus.paused");
    const std::optional<qint64> total = totalOf(session);
    const StatusPieces pieces(counts, total);
    // A note replaces the state text as a whole, so the failed and cancelled counts of details()
    // are not shown beside it.
    if (summary) {
        if (auto note = liveNote(pieces, *summary))
            return *note;
    }
    switch (session.state) {
    case PlaylistExecutionState::enumerating:
        return pieces.details(pieces.progress(listText("playlistExecution.analyzing"), counts.completed));
    case PlaylistExecutionState::preparing:
        // An execution shown as one item gets a plain fetching text here, without counts.
        if (session.projectsAsHistoryItem())
            return listText("home.extractionFetching");
        return pieces.details(pieces.progress(listText("playlistExecution.preparing"), counts.completed));
    case PlaylistExecutionState::queueing:
        return pieces.details(pieces.progress(listText("playlistExecution.queueing"), counts.completed));
    case PlaylistExecutionState::active:
        return pieces.details(pieces.progress(listText("downloadStatus.active"), counts.completed));
    case PlaylistExecutionState::completed:
        // A run in which nothing completed does not read as completed, whatever its state says: 0
        // completed and 3 cancelled of 3 gives cancelled 3 of 3.
        if (counts.failed + counts.cancelled > 0 && counts.completed == 0)
            return pieces.failedText();
        // A shortfall is written out, as in completed 8 of 10. Once the total is reached, or if
        // none is known, the plain number of videos below is enough.
        if (total && counts.completed < *total)
            return pieces.details(pieces.progress(listText("downloadStatus.completed"), counts.completed));
        // The failed and cancelled counts stay in view whether or not the
        // total is known: a run that lost items must not read as clean.
        return pieces.details(counts.completed > 0 ? listText("downloadStatus.completed") + QLatin1Char(' ') +
                                                         videoCount(counts.completed)
                                                   : listText("downloadStatus.completed"));
    case PlaylistExecutionState::completedWithErrors:
    case PlaylistExecutionState::needsAttention:
    case PlaylistExecutionState::failed:
        // These three states differ only in name here. With 7 completed and 3 failed of 10, the
        // text is completed 7 of 10, then failed 3.
        if (counts.completed == 0)
            return pieces.failedText();
        return pieces.details(pieces.progress(listText("downloadStatus.completed"), counts.completed));
    case PlaylistExecutionState::awaitingChoice:
        return listText("downloadStatus.awaitingChoice");
    case PlaylistExecutionState::cancelled:
        return pieces.cancelledText();
    }
    // Reached only by a state value the switch does not name; the row then has no status text.
    return {};
}

// The filenames decide the kind and `count` only the number, which may exceed the listed
// downloads. A mixed list is labelled as videos.
QString mediaLabel(const DownloadRecords& downloads, qint64 count) {
    // The check for an empty list is needed because std::all_of is true for an empty range, which
    // would label a list without downloads as audio.
    const auto all = [&downloads](bool (*test)(const QString&)) {
        return !downloads.isEmpty() &&
               std::all_of(downloads.cbegin(), downloads.cend(),
                           [test](const DownloadEntity& d) { return test(d.filename); });
    };
    const QString key = all(&FileUtils::isAudioFile)   ? QStringLiteral("home.mediaCount.audio")
                        : all(&FileUtils::isImageFile) ? QStringLiteral("home.mediaCount.image")
                                                       : QStringLiteral("home.mediaCount.video");
    return AppLocalizations::trPlural(key, count, {{QStringLiteral("count"), number(count)}});
}

PlaylistExecutionRowValues playlistExecutionRow(const PlaylistExecutionListItem& item) {
    const PlaylistExecutionSession& session = item.session;
    PlaylistExecutionRowValues row;
    row.counts = countsOf(item);
    row.total = totalOf(session);
    // The summary's item count wins even over a known total; the number of listed downloads is the
    // last resort.
    row.mediaCount = item.summary ? item.summary->itemCount : row.total.value_or(item.downloads.size());
    row.sourceUrl = SourceExecutionItemView{session, std::nullopt}.sourceUrl();
    // Case and surrounding spaces are ignored. A favicon is looked up only for such a platform;
    // otherwise the field stays unset.
    row.unknownPlatform = session.sourcePlatform.trimmed().toLower() == QLatin1String("unknown");
    row.sourceName = DownloadListHelpers::sourceDisplayName(session.sourcePlatform, row.sourceUrl);
    if (row.unknownPlatform)
        row.favicon = DownloadListHelpers::sourceFaviconUri(row.sourceUrl);
    // Missed items count as failures here, so a run with 0 failed and 1 missed still passes true
    // to shouldOfferRetry(). Cancelled items do not.
    row.hasFailures = row.counts.failed >= 1 || (item.summary && item.summary->missedCount > 0);
    row.canRetry = session.shouldOfferRetry(row.hasFailures);
    row.canPlay = canPlay(item.downloads);
    row.canOpenFolder = canOpenFolder(item);
    row.statusText = statusText(session, row.counts, item.summary);
    row.mediaLabel = mediaLabel(item.downloads, row.mediaCount);
    return row;
}

SourceExecutionItemRowValues
sourceExecutionItemRow(const PlaylistExecutionListItem& item, bool canRetryExecution,
                       const std::function<QString(const QDateTime&)>& formatDateTime) {
    const SourceExecutionItemView view{item.session, item.summary.toOptional()};
    const bool awaitingChoice = item.session->state == PlaylistExecutionState::awaitingChoice;
    SourceExecutionItemRowValues row;
    row.title = view.title();
    row.platform = view.platform();
    row.sourceUrl = view.sourceUrl();
    row.thumbnail = view.thumbnail();
    row.favicon = DownloadListHelpers::sourceFaviconUri(row.sourceUrl);
    if (const auto failure = item.session->controlFailure()) {
        row.statusLabel = partialFailureText(*failure);
    } else {
        const TranslatedLabel label = view.statusLabel();
        // The view supplies a key with its arguments, which are turned into text here before
        // translation.
        AppLocalizations::NamedArgs arguments;
        for (auto it = label.arguments.cbegin(); it != label.arguments.cend(); ++it)
            arguments.append({it.key(), it.value().toString()});
        row.statusLabel = AppLocalizations::tr(label.key, {}, arguments);
    }
    row.statusIcon = liveIcon(item.summary);
    // At most one detail is chosen: the failure hides the recovery warning, and that hides the
    // scheduled start, which also needs an item still waiting to go live.
    if (view.isFailure()) {
        const DownloadErrorCode code = view.errorCode();
        row.detail = AppLocalizations::tr(DownloadErrorCodeX::titleKey(code));
        row.detailTooltip = AppLocalizations::tr(DownloadErrorCodeX::hintKey(code));
        row.detailIsError = true;
    } else if (item.summary && item.summary->recoveringCount >= 1) {
        row.detail = listText("playlistExecution.beginningMayBeIncomplete");
    } else if (const auto at = view.scheduledAt();
               at && item.summary && item.summary->waitingLiveCount >= 1) {
        row.detail = formatDateTime(*at);
    }
    // Only a failure has a hint of its own. Other details repeat themselves as the tooltip, and an
    // empty detail leaves it empty.
    if (!row.detailIsError)
        row.detailTooltip = row.detail;
    row.showsDetailColumn = !awaitingChoice;
    row.choosesOptions = awaitingChoice;
    row.canRetry = view.canRetry();
    // `canRetryExecution` limits only the sign-in offer; the plain retry above depends on the view
    // alone.
    row.offersSignIn = canRetryExecution && view.signInResolvesFailure();
    row.canPlay = canPlay(item.downloads);
    row.canOpenFolder = canOpenFolder(item);
    return row;
}

} // namespace korvel::ExecutionRows
