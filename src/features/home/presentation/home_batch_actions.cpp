/*
 * Runs the batch bar's actions on a list of download ids. The entry point picks a coroutine by
 * action name and detaches it, so the caller doesn't wait for the result. Most actions wait for
 * the downloads notifier or a question to the user, then take finished ids out of the selection
 * and show a message; deletion is left to its own service. This object or the view may be
 * destroyed during a wait, so the coroutines check the lifetime guard before they touch members
 * again.
 */
#include "features/home/presentation/home_batch_actions.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/ui/app_file_picker.h"
#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_row_dialogs.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"

namespace korvel {

namespace {

// The count fills the "count" placeholder of the translated text as plain digits.
QString countText(const QString& key, int count)
{
    return AppLocalizations::tr(key, {}, {{QStringLiteral("count"), QString::number(count)}});
}

} // namespace

HomeBatchActions::HomeBatchActions(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // These three are dereferenced later without a null check, so they are demanded once at
    // construction.
    requiredPort(m_deps.questions, "HomeBatchActions", "BatchBarQuestions");
    requiredPort(m_deps.downloads, "HomeBatchActions", "DownloadsNotifier");
    requiredPort(m_deps.selection, "HomeBatchActions", "BatchSelectionNotifier");
}

void HomeBatchActions::run(const QString& action, const QList<qint64>& ids, QObject* view)
{
    // The QPointer becomes null when the view is destroyed, which a raw pointer held across a wait
    // would not show. An action name that matches no branch does nothing.
    const QPointer<QObject> context(view);
    if (action == QLatin1String("pause") || action == QLatin1String("resume"))
        detach(pauseOrResume(context, ids, action == QLatin1String("resume")), this);
    else if (action == QLatin1String("retry"))
        detach(retry(context, ids), this);
    else if (action == QLatin1String("move"))
        detach(move(context, ids), this);
    else if (action == QLatin1String("rename"))
        detach(rename(context, ids), this);
    else if (action == QLatin1String("delete"))
        detach(remove(context, ids), this);
    else if (action == QLatin1String("addToPlaylist"))
        detach(addToPlaylist(context, ids), this);
}

void HomeBatchActions::deselect(const QSet<qint64>& ids)
{
    if (!ids.isEmpty())
        m_deps.selection->remove(ids);
}

// Accepted ids leave the selection and refused ones stay in it, ready for another try. Full
// success shows no message, since only refusals are reported.
QCoro::Task<> HomeBatchActions::pauseOrResume(QPointer<QObject> view, QList<qint64> ids, bool resume)
{
    const Lifetime life(this);
    // Taken before the list is moved into the call below, as its size can't be relied on
    // afterwards.
    const int asked = int(ids.size());
    auto running = resume ? m_deps.downloads->bulkResumeAcceptedIds(std::move(ids))
                          : m_deps.downloads->bulkPauseAcceptedIds(std::move(ids));
    const QSet<qint64> accepted = co_await std::move(running);
    if (!life)
        co_return;
    deselect(accepted);
    // With 5 ids asked and 3 accepted, 2 were refused. The list must name each id once, because
    // accepted is a set and a repeated id would count as refused.
    const int refused = asked - int(accepted.size());
    if (refused > 0)
        m_deps.feedback.show(view, AppSnackBar::Warning, DownloadFeedback::partialFailure(int(accepted.size()), refused));
}

QCoro::Task<> HomeBatchActions::retry(QPointer<QObject> view, QList<qint64> ids)
{
    const Lifetime life(this);
    const int asked = int(ids.size());
    auto running = m_deps.downloads->bulkRetryAcceptedIds(std::move(ids));
    const QSet<qint64> accepted = co_await std::move(running);
    if (!life)
        co_return;
    // An empty request gives 0 accepted and 0 refused, and returning here avoids a success message
    // about zero downloads.
    const int refused = asked - int(accepted.size());
    if (accepted.isEmpty() && refused == 0)
        co_return;
    deselect(accepted);
    if (refused == 0)
        m_deps.feedback.show(view, AppSnackBar::Success,
                             countText(QStringLiteral("batchOps.successRetry"), int(accepted.size())));
    else
        m_deps.feedback.show(view, AppSnackBar::Warning, DownloadFeedback::partialFailure(int(accepted.size()), refused));
}

QCoro::Task<> HomeBatchActions::move(QPointer<QObject> view, QList<qint64> ids)
{
    const Lifetime life(this);
    // The local shared pointer keeps the picker alive while its dialog is open, even if this
    // object is destroyed meanwhile.
    const std::shared_ptr<AppFilePicker> files = m_deps.files;
    auto picking = files->getDirectoryPath(AppLocalizations::tr(QStringLiteral("batchOps.moveDialogTitle")));
    const std::optional<QString> folder = co_await std::move(picking);
    // A missing or empty folder means nothing was chosen, and a closed view also stops the move
    // before any file is touched.
    if (!life || !view || !folder || folder->isEmpty())
        co_return;
    // The ids are copied and not moved into the call, because the report below still needs them
    // for the deselection.
    auto moving = m_deps.downloads->bulkMove(ids, *folder);
    const DownloadBatchOutcome outcome = co_await std::move(moving);
    if (life)
        reportFileOutcome(view, ids, outcome, QStringLiteral("batchOps.successMove"));
}

QCoro::Task<> HomeBatchActions::rename(QPointer<QObject> view, QList<qint64> ids)
{
    const Lifetime life(this);
    auto asking = m_deps.questions->askPattern(view);
    const std::optional<QString> pattern = co_await std::move(asking);
    // A pattern of blanks only trims to nothing and counts as no answer. Otherwise the trimmed
    // text is what the rename receives.
    if (!life || !view || !pattern || pattern->trimmed().isEmpty())
        co_return;
    auto renaming = m_deps.downloads->bulkRename(ids, pattern->trimmed());
    const DownloadBatchOutcome outcome = co_await std::move(renaming);
    if (life)
        reportFileOutcome(view, ids, outcome, QStringLiteral("batchOps.successRename"));
}

// The counts read here don't say which ids failed, so the selection is cleared only on full
// success. With 3 done and 1 failed, all 4 ids stay selected and the warning gives both numbers.
void HomeBatchActions::reportFileOutcome(const QPointer<QObject>& view, const QList<qint64>& ids,
                                         const DownloadBatchOutcome& outcome, const QString& successKey)
{
    if (outcome.failed == 0) {
        deselect(QSet<qint64>(ids.cbegin(), ids.cend()));
        m_deps.feedback.show(view, AppSnackBar::Success, countText(successKey, outcome.succeeded));
    } else {
        m_deps.feedback.show(view, AppSnackBar::Warning, DownloadFeedback::partialFailure(outcome.succeeded, outcome.failed));
    }
}

QCoro::Task<> HomeBatchActions::remove(QPointer<QObject> view, QList<qint64> ids)
{
    // The deletion service takes whole rows, so the ids are matched against the current download
    // list. Ids without a row there are dropped, and the rows follow that list's order rather than
    // the order of the ids.
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QList<DownloadEntity> rows;
    for (const DownloadEntity& row : m_deps.downloads->state().downloads)
        if (wanted.contains(row.id))
            rows.append(row);
    auto deleting = m_deps.deletion->deleteMany(view, std::move(rows));
    // No lifetime guard is needed, as nothing of this object is used after the wait.
    co_await std::move(deleting);
}

QCoro::Task<> HomeBatchActions::addToPlaylist(QPointer<QObject> view, QList<qint64> ids)
{
    const Lifetime life(this);
    auto asking = m_deps.questions->addToPlaylist(view, ids);
    const std::optional<UserPlaylistAddition> added = co_await std::move(asking);
    // No answer from the dialog leaves the selection as it was; only a completed addition clears
    // it.
    if (!life || !view || !added)
        co_return;
    deselect(QSet<qint64>(ids.cbegin(), ids.cend()));
    m_deps.feedback.show(view, AppSnackBar::Success, playlistAdditionText(*added));
}

} // namespace korvel
