/*
 * Boils the downloads state down to a few yes/no facts, turns them into the toolbar's buttons and
 * menu entries, and runs the action that is picked. A state change goes through refresh(), which
 * emits changed() only when a fact differs from the stored one, and batchEntries() reads those
 * stored facts. run() maps an action string to a coroutine of the commands, the deletion service
 * or clear(), which counts, asks, deletes and reports in that order.
 */
#include "features/home/presentation/home_manager_actions.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/downloads/presentation/downloads_notifier.h"

#include <algorithm>

namespace korvel {

namespace {
HomeMenuEntry entry(const char* action, const char* labelKey, const char* icon)
{
    return {QString::fromLatin1(action), QString::fromLatin1(labelKey), QString::fromLatin1(icon)};
}
} // namespace

HomeManagerActions::HomeManagerActions(Deps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps))
{
    connect(m_deps.downloads.get(), &StateNotifierBase::stateChanged, this, &HomeManagerActions::refresh);
    // A new language moves no fact, so refresh() would stay silent; changed() is emitted directly
    // to have the properties read again.
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
    // The connection above reports later changes only, so the state that exists already is read
    // once here.
    refresh();
}

HomeManagerActions::Facts HomeManagerActions::Facts::of(const DownloadsState& state)
{
    Facts facts;
    facts.anyFileMissing = !state.fileMissingIds.isEmpty();
    const DownloadStatusCounts& counts = state.statusCounts();
    facts.anyDownloading = counts.any(DownloadStatus::downloading);
    facts.anyPaused = counts.any(DownloadStatus::paused);
    facts.anyCompleted = counts.any(DownloadStatus::completed);
    // More failed rows than rows waiting for a slot leave one clearable;
    // otherwise the failed rows are looked at.
    const qsizetype failed = counts.count(DownloadStatus::failed);
    // With 3 failed rows and 2 waiting ids, at least one failed row is not waiting, and no row
    // needs a look. With 2 and 2 the sizes prove nothing, because a waiting id may belong to a row
    // that has not failed.
    facts.anyClearableFailed = failed > state.waitingForSlotIds.size();
    if (failed == 0 || facts.anyClearableFailed)
        return facts;
    facts.anyClearableFailed = std::any_of(state.downloads.cbegin(), state.downloads.cend(), [&](const DownloadEntity& row) {
        return row.status == DownloadStatus::failed && !state.waitingForSlotIds.contains(row.id);
    });
    return facts;
}

void HomeManagerActions::refresh()
{
    const DownloadsState& state = m_deps.downloads->state();
    Facts facts = m_facts;
    // The file scan's flags reach here over the list as it was.
    if (state.downloads.isSharedWith(m_readList) && state.waitingForSlotIds == m_readWaiting) {
        // The other facts depend on the rows and the waiting ids alone, so they keep their stored
        // values and the rows are not walked again.
        facts.anyFileMissing = !state.fileMissingIds.isEmpty();
    } else {
        facts = Facts::of(state);
        // The list and the waiting ids are stored together, as the shortcut above holds only for
        // the pair the facts came from.
        m_readList = state.downloads;
        m_readWaiting = state.waitingForSlotIds;
    }
    if (facts == m_facts)
        return;
    // Stored before the signal, because the property getters read m_facts when a handler asks
    // again.
    m_facts = facts;
    Q_EMIT changed();
}

QList<HomeMenuEntry> HomeManagerActions::batchEntries() const
{
    QList<HomeMenuEntry> entries;
    if (m_facts.anyCompleted)
        entries << entry("clearCompleted", "home.clearCompleted", "check_circle");
    if (m_facts.anyClearableFailed)
        entries << entry("clearFailed", "home.clearFailed", "error");
    if (m_facts.anyFileMissing)
        entries << entry("cleanMissing", "downloads.cleanMissing", "cleaning_services");
    return entries;
}

// An action that matches no branch does nothing. The view is held in a QPointer since the tasks
// can outlast it, and the pointer then reads as null.
void HomeManagerActions::run(const QString& action, QObject* view)
{
    const QPointer<QObject> from(view);
    if (action == QLatin1String("pauseAll"))
        detach(m_deps.commands->pauseAll(from), this);
    else if (action == QLatin1String("resumeAll"))
        detach(m_deps.commands->resumeAll(from), this);
    else if (action == QLatin1String("clearCompleted"))
        detach(showClearCompletedDialog(from), this);
    else if (action == QLatin1String("clearFailed"))
        detach(showClearFailedDialog(from), this);
    else if (action == QLatin1String("cleanMissing"))
        detach(m_deps.deletion->cleanMissing(from), this);
}

QCoro::Task<> HomeManagerActions::showClearFailedDialog(QPointer<QObject> view)
{
    return clear(std::move(view), ClearDownloadsKind::failed);
}

QCoro::Task<> HomeManagerActions::showClearCompletedDialog(QPointer<QObject> view)
{
    return clear(std::move(view), ClearDownloadsKind::completed);
}

QCoro::Task<> HomeManagerActions::clear(QPointer<QObject> view, ClearDownloadsKind kind)
{
    const bool failed = kind == ClearDownloadsKind::failed;
    // Everything after a wait is reached through these, never through `this`.
    const std::shared_ptr<DownloadsNotifier> downloads = m_deps.downloads;
    const std::shared_ptr<DownloadDeletionService> deletion = m_deps.deletion;
    const DownloadsState& state = downloads->state();
    // Counted once before the first wait, then used for the empty check, the question and the
    // final report alike.
    const int count = failed ? state.clearableFailedCount()
                             : int(std::count_if(state.downloads.cbegin(), state.downloads.cend(), [](const DownloadEntity& row) {
                                   return row.status == DownloadStatus::completed;
                               }));
    if (count == 0) {
        m_deps.feedback.show(view, AppSnackBar::Info,
                             AppLocalizations::tr(failed ? QStringLiteral("home.noFailedDownloads")
                                                         : QStringLiteral("home.noCompletedDownloads")));
        co_return;
    }
    // The last use of m_deps: the coroutine can outlive this object once it waits, so only locals
    // are touched from here on.
    auto asking = m_deps.askClear(view, kind, count);
    const std::optional<bool> deleteFiles = co_await std::move(asking);
    if (!deleteFiles)
        co_return;
    std::optional<int> removed;
    if (failed) {
        auto deleting = downloads->deleteFailedDownloads(*deleteFiles);
        removed = co_await std::move(deleting);
    } else {
        auto deleting = downloads->deleteCompletedDownloads(*deleteFiles);
        removed = co_await std::move(deleting);
    }
    // The count reported is the one the user saw, whatever changed meanwhile.
    deletion->showClearResult(view, *deleteFiles, removed, count);
}

} // namespace korvel
