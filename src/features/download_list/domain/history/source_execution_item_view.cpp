/*
 * Turns an execution and its optional item summary into what a row shows: texts, picture, failure,
 * retry and status. For title, platform, thumbnail and failure text the summary is preferred and
 * the session supplies the fallback, so a missing summary is fine. Nothing is cached; the answers
 * are derived from the two fields on every call. The failure getters build on one another:
 * failureText feeds errorCode, and both feed signInResolvesFailure together with sourceUrl.
 */
#include "features/download_list/domain/history/source_execution_item_view.h"

#include "core/utils/url/platform_detector.h"
#include "features/ytdlp/domain/download_error_classifier.h"

namespace korvel {

namespace {

// Blank text counts as absent, so a first title of only spaces falls back to the session's own
// instead of leaving the row empty.
std::optional<QString> filledText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

TranslatedLabel key(const char* name)
{
    return {QLatin1String(name), {}};
}

} // namespace

SourceExecutionOpenTarget sourceExecutionOpenTarget(const PlaylistExecutionSession& execution)
{
    // Asked first, so an execution waiting for a choice opens the options however it is projected.
    if (execution.state == PlaylistExecutionState::awaitingChoice)
        return SourceExecutionOpenTarget::chooseOptions;
    return execution.projectsAsHistoryItem() ? SourceExecutionOpenTarget::rightPanel : SourceExecutionOpenTarget::executionDialog;
}

QString SourceExecutionItemView::title() const
{
    return filledText(summary ? summary->firstTitle : std::nullopt).value_or(execution.title);
}

QString SourceExecutionItemView::sourceUrl() const
{
    return filledText(execution.canonicalSourceUrl).value_or(execution.sourceUrl);
}

QString SourceExecutionItemView::platform() const
{
    return filledText(summary ? summary->firstPlatform : std::nullopt).value_or(execution.sourcePlatform);
}

std::optional<QString> SourceExecutionItemView::thumbnail() const
{
    if (summary && summary->firstThumbnail)
        return summary->firstThumbnail;
    // The session's own picture is withheld for an unknown platform; one from the summary has
    // already been returned above.
    if (execution.sourcePlatform.trimmed().toLower() == QLatin1String("unknown"))
        return std::nullopt;
    return execution.thumbnail;
}

bool SourceExecutionItemView::isFailure() const
{
    return (summary && summary->failedCount > 0) || execution.state == PlaylistExecutionState::failed;
}

QString SourceExecutionItemView::failureText() const
{
    if (summary && summary->firstFailureMessage)
        return *summary->firstFailureMessage;
    return execution.errorSummary.value_or(QString());
}

DownloadErrorCode SourceExecutionItemView::errorCode() const
{
    const QString text = failureText();
    // A code recognised in the stored message wins over classifying its wording. value_or takes a
    // finished value, so the classification runs either way.
    return DownloadErrorCodeX::fromStoredMessage(text).value_or(DownloadErrorClassifier::classifyMessage(text));
}

bool SourceExecutionItemView::signInResolvesFailure() const
{
    // A pause or cancel intent rules sign-in out even when items have failed.
    if (!isFailure() || execution.controlIntent != PlaylistExecutionControlIntent::run)
        return false;
    switch (execution.state) {
    case PlaylistExecutionState::cancelled:
    case PlaylistExecutionState::completed:
    case PlaylistExecutionState::awaitingChoice:
        return false;
    default:
        break;
    }
    const bool signInKnown = PlatformDetector::getLoginUrl(PlatformDetector::detectPlatform(sourceUrl())).has_value();
    return DownloadErrorClassifier::offersSignInButton(errorCode(), failureText(), signInKnown);
}

bool SourceExecutionItemView::canRetry() const
{
    if (execution.state == PlaylistExecutionState::awaitingChoice)
        return true;
    // Missed items count like failed ones here: a single one of either is enough to pass true to
    // the session, which decides.
    return execution.shouldOfferRetry(summary && (summary->failedCount > 0 || summary->missedCount > 0));
}

std::optional<QDateTime> SourceExecutionItemView::scheduledAt() const
{
    if (!summary || !summary->nextStartAt)
        return std::nullopt;
    return toLocalDateTime(*summary->nextStartAt);
}

TranslatedLabel SourceExecutionItemView::statusLabel() const
{
    const PlaylistExecutionState state = execution.state;
    // The order is the precedence: a partly failed control action hides everything else, then
    // comes a pause on an unfinished execution, then the summary's counters, and the execution
    // state is last.
    if (const auto failure = execution.controlFailure())
        return {QStringLiteral("batchOps.partialFailure"),
                {{QStringLiteral("succeeded"), failure->succeeded}, {QStringLiteral("failed"), failure->failed}}};
    if (!isTerminal(state) && execution.controlIntent == PlaylistExecutionControlIntent::pause)
        return key("downloadStatus.paused");
    if (summary) {
        const PlaylistExecutionHistorySummary& s = *summary;
        if (s.recoveringCount > 0)
            return key("playlistExecution.recovering");
        if (s.checkingLiveCount > 0)
            return key("playlistExecution.checkingLive");
        if (s.activeCount == 0 && s.waitingLiveCount > 0)
            return key("playlistExecution.waitingForLive");
        // Shown only once every item is accounted for: 1 missed and 2 completed of 3 match, while
        // of 4 one item is still open and the state decides.
        if (s.missedCount > 0 && s.completedCount + s.failedCount + s.cancelledCount + s.missedCount == s.itemCount)
            return key("playlistExecution.missed");
    }
    switch (state) {
    case PlaylistExecutionState::enumerating:
    case PlaylistExecutionState::preparing:
        return key("home.extractionFetching");
    case PlaylistExecutionState::queueing:
        return key("playlistExecution.queueing");
    case PlaylistExecutionState::active:
        return key("downloadStatus.active");
    case PlaylistExecutionState::awaitingChoice:
        return key("downloadStatus.awaitingChoice");
    case PlaylistExecutionState::cancelled:
        return key("downloadStatus.cancelled");
    default:
        break;
    }
    const qint64 completed = summary ? summary->completedCount : 0;
    const qint64 failed = summary ? summary->failedCount : 0;
    const qint64 cancelled = summary ? summary->cancelledCount : 0;
    // One completed item is enough: 2 completed and 5 failed read as completed. Without a summary
    // all three counts are 0 and the state alone decides.
    if (completed > 0)
        return key("downloadStatus.completed");
    if (failed > 0)
        return key("downloadStatus.failed");
    if (cancelled > 0)
        return key("downloadStatus.cancelled");
    return key(state == PlaylistExecutionState::completed ? "downloadStatus.completed" : "downloadStatus.failed");
}

} // namespace korvel
