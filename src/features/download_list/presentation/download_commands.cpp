/*
 * Turns a view's request on one or many downloads into calls on the command target or the desktop
 * links, and turns their answer into a toast. An asynchronous command copies the feedback and the
 * shared pointer it needs into its own frame, awaits the answer, and only then reads the target's
 * state, because the reason for a failure is set while the call runs. Resume and restart share one
 * reporting coroutine, and pausing or resuming everything shares another. The bulk commands
 * compare the ids accepted with the ids asked for to choose between success, partial failure and
 * full failure. The copy commands finish at once and await nothing.
 */
#include "features/download_list/presentation/download_commands.h"

#include "core/utils/url/platform_detector.h"
#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "features/download_list/domain/download_list_text.h"

#include <QDir>
#include <QUrl>

namespace korvel {

namespace {

// A plain function, not a coroutine: it hands back the target's own task, so the two references
// are used only during the call and no suspended frame holds on to them. The id list is copied
// into the target's by-value parameter.
QCoro::Task<QSet<qint64>> bulkControl(DownloadCommandTarget& target, const QList<qint64>& ids, bool pause) {
    if (pause)
        return target.bulkPauseAcceptedIds(ids);
    return target.bulkResumeAcceptedIds(ids);
}

// Scans the downloads in order and stops at the first match. An id the state doesn't hold counts
// as not paused, so cancel goes on to an ordinary cancellation.
bool isPaused(const DownloadsState& state, qint64 id) {
    for (const DownloadEntity& d : state.downloads) {
        if (d.id == id)
            return d.status == DownloadStatus::paused;
    }
    return false;
}

// Picks the toast's severity: a refusal is shown as a warning, a failure as an error.
enum class MessageKind { refused, failed };

void showMessage(const DownloadFeedback& feedback, const QPointer<QObject>& view, const QString& message,
                 MessageKind kind) {
    feedback.show(view, kind == MessageKind::refused ? AppSnackBar::Warning : AppSnackBar::Error, message);
}

// Call this after a start was accepted, since it reads the waiting set as it stands then. A
// download that isn't in the set gets no message.
void announceWaitingForSlot(const DownloadFeedback& feedback, const QPointer<QObject>& view,
                            const DownloadCommandTarget& target, qint64 id) {
    if (target.state().waitingForSlotIds.contains(id))
        feedback.show(view, AppSnackBar::Info, listText("downloads.startWaitingForSlot"));
}

// Awaits a start the target was asked for: one that waits for a free slot
// says so, one the target refused shows its reason.
QCoro::Task<> reportStart(QCoro::Task<bool> starting, DownloadFeedback feedback, QPointer<QObject> view,
                          std::shared_ptr<DownloadCommandTarget> target, qint64 id) {
    // All parameters are held by value, so this frame keeps the target alive while it is
    // suspended, even if the commands object that started it is gone.
    const bool ok = co_await std::move(starting);
    if (ok)
        announceWaitingForSlot(feedback, view, *target, id);
    else
        showMessage(feedback, view,
                    DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.startFailedGeneric")),
                    MessageKind::failed);
}

} // namespace

DownloadCommands::DownloadCommands(Deps deps)
    : m_deps(std::move(deps)) {
    // The checks read the member because the parameter was already moved from in the initializer
    // list and its pointers are empty by now.
    requiredPort(m_deps.target, "DownloadCommands", "DownloadCommandTarget");
    requiredPort(m_deps.links, "DownloadCommands", "DownloadDesktopLinks");
}

QCoro::Task<> DownloadCommands::pause(View view, qint64 id) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    const bool ok = co_await target->pauseDownload(id);
    if (ok)
        co_return;
    // The severity hangs on comparing displayed texts: the message is a warning only when it
    // equals the translation of the "still processing" key. If the target reports that case with
    // another text, the toast becomes an error.
    const QString message = DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.pauseFailed"));
    showMessage(feedback, view, message, message == listText("downloads.pauseProcessing") ? MessageKind::refused : MessageKind::failed);
}

QCoro::Task<> DownloadCommands::resume(View view, qint64 id) {
    // Not a coroutine itself: the target is asked right here, and everything the report needs is
    // passed on as a copy, so nothing later reads this object.
    return reportStart(m_deps.target->resumeDownload(id), m_deps.feedback, view, m_deps.target, id);
}

QCoro::Task<> DownloadCommands::restartStalled(View view, qint64 id) {
    return reportStart(m_deps.target->restartStalledDownload(id), m_deps.feedback, view, m_deps.target, id);
}

QCoro::Task<bool> DownloadCommands::retry(View view, qint64 id, std::optional<RetrySource> source,
                                          std::optional<QString> adviceId, bool missingFile) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    // The source is noted before the retry is asked for. Without a source nothing is noted, and an
    // advice id given alone is ignored.
    if (source)
        target->noteRetrySource(id, *source, adviceId);
    bool ok = false;
    if (missingFile) {
        auto task = target->redownloadMissingFileAccepted(id);
        ok = co_await std::move(task);
    } else {
        auto task = target->retryDownloadAccepted(id);
        ok = co_await std::move(task);
    }
    // The caller still gets the real answer when the view is gone; only the toast is left out.
    if (!view)
        co_return ok;
    if (ok)
        announceWaitingForSlot(feedback, view, *target, id);
    else
        showMessage(feedback, view, DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.startFailedGeneric")),
                    MessageKind::failed);
    co_return ok;
}

QCoro::Task<> DownloadCommands::startNow(View view, qint64 id) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    // Outcomes other than waiting or refused show nothing. A refusal is a warning here, not an
    // error.
    const StartNowOutcome outcome = co_await target->startNow(id);
    if (outcome == StartNowOutcome::waitingForSlot)
        feedback.show(view, AppSnackBar::Info, listText("downloads.startWaitingForSlot"));
    else if (outcome == StartNowOutcome::refused)
        showMessage(feedback, view, DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.startFailedGeneric")),
                    MessageKind::refused);
}

QCoro::Task<> DownloadCommands::stopAndSave(View view, qint64 id) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    const bool ok = co_await target->stopAndSaveDownload(id);
    if (!ok)
        showMessage(feedback, view, DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.startFailedGeneric")),
                    MessageKind::failed);
}

QCoro::Task<> DownloadCommands::cancel(View view, qint64 id) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    const DownloadsState& state = target->state();
    // A paused download whose resume waits for a slot stays paused and stops waiting.
    if (state.waitingForSlotIds.contains(id) && isPaused(state, id) && target->withdrawWaitingResume(id))
        co_return;
    const bool ok = co_await target->cancelDownload(id);
    if (!ok)
        showMessage(feedback, view, DownloadFeedback::errorOr(target->state(), QStringLiteral("downloads.cancelFailed")),
                    MessageKind::failed);
}

QCoro::Task<> DownloadCommands::pauseAll(View view) { return controlAll(std::move(view), true); }
QCoro::Task<> DownloadCommands::resumeAll(View view) { return controlAll(std::move(view), false); }

QCoro::Task<> DownloadCommands::controlAll(View view, bool pause) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    QList<qint64> ids;
    for (const DownloadEntity& d : target->state().downloads) {
        // Pausing takes running downloads except one-shot browser posts; resuming takes each
        // paused one. The ids are gathered before the await, so a download added meanwhile is not
        // touched.
        const bool qualifies = pause ? d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost()
                                     : d.status == DownloadStatus::paused;
        if (qualifies)
            ids.append(d.id);
    }
    if (ids.isEmpty())
        co_return;
    QSet<qint64> accepted;
    bool threw = false;
    try {
        auto task = bulkControl(*target, ids, pause);
        accepted = co_await std::move(task);
    } catch (...) {
        // Only remembered here, so that the check for a vanished view below covers this case too.
        // A throw then counts every id as failed: with 5 ids the toast reports 0 succeeded and 5
        // failed.
        threw = true;
    }
    if (!view)
        co_return;
    if (threw) {
        feedback.show(view, AppSnackBar::Error, DownloadFeedback::partialFailure(0, int(ids.size())));
        co_return;
    }
    // Counts only ids that were asked for, so an extra id in the answer changes nothing. With 5
    // asked and 3 of them accepted, 2 failed and the toast is a warning; with none accepted it is
    // an error.
    int succeeded = 0;
    for (const qint64 id : ids)
        succeeded += accepted.contains(id) ? 1 : 0;
    const int failed = int(ids.size()) - succeeded;
    if (failed == 0)
        feedback.show(view, AppSnackBar::Info, listText(pause ? "home.pausedAll" : "home.resumedAll"));
    else
        feedback.show(view, succeeded > 0 ? AppSnackBar::Warning : AppSnackBar::Error,
                             DownloadFeedback::partialFailure(succeeded, failed));
}

QCoro::Task<> DownloadCommands::retryMany(View view, QList<qint64> ids) {
    const DownloadFeedback feedback = m_deps.feedback;
    if (ids.isEmpty())
        co_return;
    QSet<qint64> accepted;
    try {
        const auto target = m_deps.target;
        auto task = target->bulkRetryAcceptedIds(ids);
        accepted = co_await std::move(task);
    } catch (...) {
        // A throw is treated as nothing accepted, so the counting below reports a full failure
        // instead of passing the exception on.
        accepted.clear();
    }
    if (!view)
        co_return;
    const QSet<qint64> distinct(ids.cbegin(), ids.cend());
    int succeeded = 0;
    for (const qint64 id : distinct)
        succeeded += accepted.contains(id) ? 1 : 0;
    const int failed = int(ids.size()) - succeeded;
    if (failed == 0)
        feedback.show(view, AppSnackBar::Success,
                             AppLocalizations::tr(QStringLiteral("batchOps.successRetry"), {},
                                                  {{QStringLiteral("count"), QString::number(succeeded)}}));
    else
        feedback.show(view, succeeded > 0 ? AppSnackBar::Warning : AppSnackBar::Error,
                             DownloadFeedback::partialFailure(succeeded, failed));
}

QCoro::Task<> DownloadCommands::recoverMissingFile(View view, DownloadEntity download) {
    // A one-shot browser post is not downloaded again from here: its page is opened instead. Other
    // downloads go through retry with the missing-file flag, which shows its own toast.
    if (!download.isOneShotBrowserPost()) {
        auto task = retry(view, download.id, std::nullopt, std::nullopt, true);
        co_await std::move(task);
        co_return;
    }
    auto task = openWebAddress(view, download.browserUrl());
    co_await std::move(task);
}

QCoro::Task<> DownloadCommands::openWebAddress(View view, QString address) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto links = m_deps.links;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty()) {
        feedback.show(view, AppSnackBar::Error, listText("downloads.sourceUrlUnavailable"));
        co_return;
    }
    bool opened = false;
    try {
        auto task = links->openInBrowser(url.toString());
        opened = co_await std::move(task);
    } catch (const std::exception& error) {
        // The exception goes to the log only. The flag stays false, so the user sees the same
        // toast as when the browser could not be opened.
        appLogger().error(QStringLiteral("Failed to open missing-file source"), error);
    }
    if (!opened)
        feedback.show(view, AppSnackBar::Error, listText("errors.unexpectedError"));
}

QCoro::Task<> DownloadCommands::openInBrowser(View view, DownloadEntity download, bool fileMissing) {
    if (fileMissing && download.isOneShotBrowserPost()) {
        auto task = recoverMissingFile(view, download);
        co_await std::move(task);
        co_return;
    }
    // A download without a page address is left alone, with no message.
    const QString url = download.browserUrl();
    if (url.isEmpty())
        co_return;
    // A failed YouTube download is recovered through its page in the browser.
    if (download.status == DownloadStatus::failed && PlatformDetector::detectPlatform(url) == VideoPlatform::youtube &&
        m_deps.links->recoverInBrowser(download.id, url))
        co_return;
    // Reached also when the recovery was declined, so the page then opens the ordinary way. This
    // is the last read of the members and comes before this path's first await.
    auto task = m_deps.links->openInBrowser(url);
    co_await std::move(task);
}

QCoro::Task<> DownloadCommands::setPriority(View view, qint64 id, DownloadPriority priority) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    const bool stored = co_await target->setPriority(id, priority);
    if (!stored)
        feedback.show(view, AppSnackBar::Error, listText("home.preferenceSaveFailed"));
}

QCoro::Task<> DownloadCommands::saveNote(View view, qint64 id, QString note, AppSnackBar::Action retry) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    const Result<std::monostate> result = co_await target->saveUserNote(id, note);
    if (result.isFailure()) {
        // The label must be chosen before the action is moved into the call below. It stays empty
        // when no action was given.
        const QString retryLabel = retry ? listText("common.retry") : QString();
        feedback.show(view, AppSnackBar::Error, DownloadFeedback::text(userTextOf(result.exceptionOrNull())),
                      retryLabel, std::move(retry));
        co_return;
    }
    // Trailing whitespace is cut only to choose the message; the target was given the note as
    // typed. A note of just spaces and a line break ends up empty here and is reported as cleared.
    QString trimmed = note;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    feedback.show(view, AppSnackBar::Success, listText(trimmed.isEmpty() ? "notes.noteCleared" : "notes.noteSaved"));
}

QCoro::Task<> DownloadCommands::schedule(View view, qint64 id, Instant start, RecurrenceRule rule) {
    const DownloadFeedback feedback = m_deps.feedback;
    const auto target = m_deps.target;
    // Scheduling returns no result, so a refusal is recognized by the state's error changing. This
    // must be a copy taken before the await: it keeps an older, unrelated error from being shown
    // as this command's.
    const std::optional<UserText> before = target->state().error;
    co_await target->scheduleFor(id, start, std::move(rule));
    const std::optional<UserText> after = target->state().error;
    if (after && after != before)
        feedback.show(view, AppSnackBar::Error, DownloadFeedback::text(*after));
}

void DownloadCommands::copyUrl(const View& view, const DownloadEntity& download) const {
    copyLink(view, download.browserUrl());
}

void DownloadCommands::copyLink(const View& view, const QString& url) const {
    const bool copied = m_deps.links->copyText(url);
    m_deps.feedback.show(view, copied ? AppSnackBar::Success : AppSnackBar::Error,
                         listText(copied ? "downloads.urlCopied" : "xkwqUi.dynamic.clipboardUnavailable"));
}

void DownloadCommands::copyFilePath(const View& view, const DownloadEntity& download) const {
    // Joins folder and name with a separator, so "/videos" and "a.mp4" give "/videos/a.mp4".
    // Whether the file exists is not checked.
    const bool copied = m_deps.links->copyText(QDir(download.savePath).filePath(download.filename));
    m_deps.feedback.show(view, copied ? AppSnackBar::Success : AppSnackBar::Error,
                         listText(copied ? "contextMenu.copiedFilePath" : "xkwqUi.dynamic.clipboardUnavailable"));
}

} // namespace korvel
