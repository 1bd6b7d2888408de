/*
 * Deletes downloads from the history, either after a question or after a delay that leaves time to
 * undo. deleteOne and deleteMany probe the disk first: when no file is there they call stage,
 * which hides the ids, shows a toast with an undo button and starts a timer. From then on undo or
 * fire takes the staging, whichever comes first, and the ids stay hidden until undo or the end of
 * deleteStaged releases them. The coroutines check a Lifetime after they resume and before they
 * touch members again, since the service may be gone by then.
 */
#include "features/download_list/presentation/download_deletion_service.h"

#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_list/domain/download_list_text.h"

namespace korvel {

namespace {

// Passes the number as the named argument "count" for the translation to place.
QString countText(const char* key, qint64 count) {
    return AppLocalizations::tr(QString::fromLatin1(key), {}, {{QStringLiteral("count"), QString::number(count)}});
}

QString readable(const std::exception_ptr& error) { return DownloadFeedback::text(userTextOf(error)); }

// Prefers the error the target left in its state; without one it reports 0 succeeded and 1 failed,
// which fits the single download asked for.
QString singleFailure(const DownloadsState& state) {
    return state.error ? DownloadFeedback::text(*state.error) : DownloadFeedback::partialFailure(0, 1);
}

} // namespace

// One delayed removal, kept in m_stagings under its serial until undo or fire takes it out.
struct DownloadDeletionService::Staging {
    QSet<qint64> ids;
    View view;
    Accepted onAccepted;
    std::function<void()> onUndone;
    // Stays -1 when no toast was shown, for example because the view is gone;
    // DownloadFeedback::dismiss ignores that value.
    int toast = -1;
    std::unique_ptr<TimerSource::Handle> timer;
};

DownloadDeletionService::DownloadDeletionService(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {
    requiredPort(m_deps.target, "DownloadDeletionService", "DownloadCommandTarget");
    requiredPort(m_deps.files, "DownloadDeletionService", "DownloadFileCheck");
}

DownloadDeletionService::~DownloadDeletionService() = default;

// removePending erases an entry when its count reaches 0, so each key left here is held by at
// least one staging.
QSet<qint64> DownloadDeletionService::pendingIds() const {
    QSet<qint64> ids;
    ids.reserve(m_pendingCounts.size());
    for (auto it = m_pendingCounts.cbegin(); it != m_pendingCounts.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

// Signals once for the whole set, and only if some id is newly hidden. operator[] starts a missing
// id at 0, so its first staging brings it to 1; a second staging makes it 2 and changes nothing
// for the lists.
void DownloadDeletionService::addPending(const QSet<qint64>& ids) {
    bool changed = false;
    for (const qint64 id : ids)
        changed |= ++m_pendingCounts[id] == 1;
    if (changed)
        Q_EMIT pendingIdsChanged();
}

// With id 7 held by two stagings its count is 2: the first release leaves 1, so the row stays
// hidden and no signal goes out; the second reaches 0, erases the entry and signals. Ids that are
// not counted are skipped.
void DownloadDeletionService::removePending(const QSet<qint64>& ids) {
    bool changed = false;
    for (const qint64 id : ids) {
        auto it = m_pendingCounts.find(id);
        if (it == m_pendingCounts.end())
            continue;
        if (--it.value() == 0) {
            m_pendingCounts.erase(it);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT pendingIdsChanged();
}

// Hides the rows before any record is deleted. The serial ties the toast, the timer and the map
// entry together, so several stagings can run side by side and each is undone on its own.
void DownloadDeletionService::stage(const View& view, const DownloadRecords& downloads, Accepted onAccepted,
                                    std::function<void()> onUndone) {
    if (downloads.isEmpty())
        return;
    const quint64 serial = m_nextSerial++;
    auto staging = std::make_shared<Staging>();
    // The set drops duplicates, so a download listed twice still raises its count once and is
    // released by one removePending.
    for (const DownloadEntity& d : downloads)
        staging->ids.insert(d.id);
    staging->view = view;
    staging->onAccepted = std::move(onAccepted);
    staging->onUndone = std::move(onUndone);
    // Stored before the toast and the timer exist, because both callbacks find the staging again
    // through its serial.
    m_stagings.insert(serial, staging);
    addPending(staging->ids);

    // The toast and the timer hold a guarded pointer, as either callback may run after the service
    // is destroyed.
    QPointer<DownloadDeletionService> self(this);
    // The toast gets the same 6 s as the timer, passed as 6000 ms, so undo is offered for as long
    // as it can work. Without a live view no toast appears, yet the timer still runs and the
    // deletion goes ahead.
    staging->toast = m_deps.feedback.show(
        view, AppSnackBar::Info, listText("downloads.historyRemovalPending"), listText("common.undo"),
        [self, serial] {
            if (self)
                self->undo(serial);
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(stagingDelay));
    staging->timer = m_deps.timers->singleShot(stagingDelay, [self, serial] {
        if (self)
            self->fire(serial);
    });
}

void DownloadDeletionService::undo(quint64 serial) {
    // Undo after the timer fired finds no staging: the deletion runs on, silently.
    const auto staging = m_stagings.take(serial);
    if (!staging)
        return;
    // Taking the entry out of the map has already settled the matter: a fire with this serial
    // finds nothing. The ids are released before onUndone, so that callback sees the rows back
    // unless another staging still holds them.
    staging->timer.reset();
    removePending(staging->ids);
    if (staging->onUndone)
        staging->onUndone();
}

// The ids stay counted as pending here; deleteStaged releases them when it ends.
void DownloadDeletionService::fire(quint64 serial) {
    const auto staging = m_stagings.take(serial);
    if (!staging)
        return;
    // The undo button no longer has a staging to act on, so its toast is closed if it is still the
    // one showing.
    m_deps.feedback.dismiss(staging->toast);
    detach(deleteStaged(staging->view, staging->ids, staging->onAccepted), this);
}

// Deletes records and leaves files alone, which is what the false below asks for. The ids are
// released after the refresh, so deleted rows do not flash back while the history reloads, and on
// failure too, so that they do not stay hidden.
QCoro::Task<> DownloadDeletionService::deleteStaged(View view, QSet<qint64> ids, Accepted onAccepted) {
    const Lifetime life(this);
    // Copied before the first suspension: the steps after an await can then use it without reading
    // a member of a service that may be gone. The local target pointer below also keeps the target
    // alive.
    const Refresh refresh = m_refresh;
    try {
        const auto target = m_deps.target;
        const QList<qint64> list(ids.cbegin(), ids.cend());
        auto task = target->bulkDeleteAcceptedIds(list, false);
        const QSet<qint64> accepted = co_await std::move(task);
        // m_pendingCounts went with the service, so there is nothing left to release.
        if (!life)
            co_return;
        auto settling = settleAccepted(view, accepted, ids.size(), std::move(onAccepted));
        co_await std::move(settling);
        if (!accepted.isEmpty() && refresh) {
            auto again = refresh();
            co_await std::move(again);
        }
    } catch (...) {
        // The error ends here instead of leaving the coroutine, so the release below still runs.
        if (life)
            m_deps.feedback.show(view, AppSnackBar::Error, readable(std::current_exception()));
    }
    // Rows whose records were not deleted show again.
    if (life)
        removePending(ids);
}

QCoro::Task<> DownloadDeletionService::settleAccepted(View view, QSet<qint64> accepted, qsizetype asked,
                                                      Accepted onAccepted) {
    if (m_deps.deselect)
        m_deps.deselect(accepted);
    // With 5 asked and 3 accepted the warning says 3 succeeded and 2 failed.
    if (accepted.size() < asked)
        m_deps.feedback.show(view, AppSnackBar::Warning,
                             DownloadFeedback::partialFailure(int(accepted.size()), int(asked - accepted.size())));
    // Runs last because the service may go while the callback is awaited; no member is used after
    // it.
    if (onAccepted) {
        auto callback = onAccepted(accepted);
        co_await std::move(callback);
    }
}

// The probe picks the path: a missing file leads to stage without a question, a present one to the
// dialog. onDeleteStarted runs once the removal is staged or launched, and not after a cancel.
QCoro::Task<> DownloadDeletionService::deleteOne(View view, DownloadEntity download, Accepted onAccepted,
                                                 std::function<void()> onDeleteStarted) {
    const Lifetime life(this);
    auto probe = m_deps.files->exists(download);
    const bool present = co_await std::move(probe);
    if (!life)
        co_return;
    if (!present) {
        stage(view, {download}, std::move(onAccepted));
        if (onDeleteStarted)
            onDeleteStarted();
        co_return;
    }
    auto question = m_deps.dialogs->askOne(view, download.filename);
    const DownloadDeleteDialogs::Choice choice = co_await std::move(question);
    if (!life || choice == DownloadDeleteDialogs::Choice::cancel)
        co_return;
    // Detached, so deleteOne completes without waiting for the deletion itself.
    detach(deleteAndRefresh(view, download, choice == DownloadDeleteDialogs::Choice::fileAndRecord, onAccepted), this);
    if (onDeleteStarted)
        onDeleteStarted();
}

// Without a callback the target's plain delete answers with a bool. With one, even a single id
// goes through the bulk call, because the callback needs the set of accepted ids.
QCoro::Task<> DownloadDeletionService::deleteAndRefresh(View view, DownloadEntity download, bool deleteFile,
                                                        Accepted onAccepted) {
    const Lifetime life(this);
    const Refresh refresh = m_refresh;
    const auto target = m_deps.target;
    try {
        if (!onAccepted) {
            auto task = target->deleteDownload(download.id, deleteFile);
            const bool ok = co_await std::move(task);
            if (!life)
                co_return;
            if (!ok)
                m_deps.feedback.show(view, AppSnackBar::Error, singleFailure(target->state()));
        } else {
            auto task = target->bulkDeleteAcceptedIds({download.id}, deleteFile);
            const QSet<qint64> accepted = co_await std::move(task);
            // Called before the life check, so the caller learns the outcome even when the service
            // is gone.
            auto callback = onAccepted(accepted);
            co_await std::move(callback);
            if (!life)
                co_return;
            if (accepted.isEmpty())
                m_deps.feedback.show(view, AppSnackBar::Warning, singleFailure(target->state()));
        }
        // Runs after a refused deletion as well, whereas deleteStaged and deleteMany refresh only
        // when something was accepted.
        if (refresh) {
            auto again = refresh();
            co_await std::move(again);
        }
    } catch (...) {
        if (life)
            m_deps.feedback.show(view, AppSnackBar::Error, readable(std::current_exception()));
    }
}

// Answers false when nothing was begun: an empty list, a cancel, or a service gone before the
// target was asked. It answers true once the downloads are staged or the target has replied, even
// if it accepted none.
QCoro::Task<bool> DownloadDeletionService::deleteMany(View view, QList<DownloadEntity> downloads, Accepted onAccepted,
                                                      std::function<void()> onUndone) {
    if (downloads.isEmpty())
        co_return false;
    const Lifetime life(this);
    const Refresh refresh = m_refresh;
    bool anyFile = false;
    // One present file is enough to require the question, so the probing stops there. If only the
    // second of three downloads has its file, the third is not probed.
    for (const DownloadEntity& d : downloads) {
        auto probe = m_deps.files->exists(d);
        anyFile = co_await std::move(probe);
        if (anyFile || !life)
            break;
    }
    if (!life)
        co_return false;
    if (!anyFile) {
        stage(view, downloads, std::move(onAccepted), std::move(onUndone));
        co_return true;
    }
    auto question = m_deps.dialogs->askMany(view, int(downloads.size()));
    const DownloadDeleteDialogs::Choice choice = co_await std::move(question);
    if (!life || choice == DownloadDeleteDialogs::Choice::cancel)
        co_return false;
    QList<qint64> ids;
    for (const DownloadEntity& d : downloads)
        ids.append(d.id);
    const auto target = m_deps.target;
    auto task = target->bulkDeleteAcceptedIds(ids, choice == DownloadDeleteDialogs::Choice::fileAndRecord);
    const QSet<qint64> accepted = co_await std::move(task);
    if (!life)
        co_return true;
    auto settling = settleAccepted(view, accepted, ids.size(), std::move(onAccepted));
    co_await std::move(settling);
    if (!accepted.isEmpty() && refresh) {
        // The records are already deleted at this point, so a failed refresh shows an error but
        // leaves the answer true.
        try {
            auto again = refresh();
            co_await std::move(again);
        } catch (...) {
            if (life)
                m_deps.feedback.show(view, AppSnackBar::Error, readable(std::current_exception()));
        }
    }
    co_return true;
}

QCoro::Task<> DownloadDeletionService::cleanMissing(View view) {
    const Lifetime life(this);
    const auto target = m_deps.target;
    // A copy taken before the question, so the number the user confirms and the ids deleted agree
    // even if the state changes while the dialog is open.
    const QSet<qint64> missingSet = target->state().fileMissingIds;
    if (missingSet.isEmpty())
        co_return;
    const QList<qint64> missing(missingSet.cbegin(), missingSet.cend());
    const Refresh refresh = m_refresh;
    auto question = m_deps.dialogs->confirmCleanMissing(view, int(missing.size()));
    const bool confirmed = co_await std::move(question);
    // A view that closed during the question stops the cleanup, even if it was confirmed.
    if (!life || !confirmed || !view)
        co_return;
    int removed = 0;
    try {
        auto task = target->deleteOrphanedDownloads(missing);
        removed = co_await std::move(task);
    } catch (...) {
        if (life)
            m_deps.feedback.show(view, AppSnackBar::Error, listText("errors.unexpectedError"));
        co_return;
    }
    if (!life)
        co_return;
    bool refreshFailed = false;
    if (removed >= 1 && refresh) {
        try {
            auto again = refresh();
            co_await std::move(again);
        } catch (...) {
            appLogger().warning(QStringLiteral("Missing history cleanup refresh failed"));
            refreshFailed = true;
        }
    }
    if (!life)
        co_return;
    // With 5 missing, 5 removed gives a success and 3 removed a warning; a failed refresh also
    // turns 5 of 5 into a warning. The text names the removed number in each case.
    m_deps.feedback.show(view, refreshFailed || removed < missing.size() ? AppSnackBar::Warning : AppSnackBar::Success,
                         countText("downloads.cleanMissingDone", removed));
}

// No count means the clearing failed as a whole. When files were to go too, 3 of 5 expected is a
// warning with 3 succeeded and 2 failed; when only records were cleared, the count is reported as
// it is.
void DownloadDeletionService::showClearResult(const View& view, bool deleteFiles, std::optional<int> count,
                                              int expected) const {
    if (!view)
        return;
    if (!count) {
        const auto target = m_deps.target;
        m_deps.feedback.show(view, AppSnackBar::Error,
                             target && target->state().error ? DownloadFeedback::text(*target->state().error)
                                                             : DownloadFeedback::partialFailure(0, expected));
        return;
    }
    if (deleteFiles && *count < expected) {
        m_deps.feedback.show(view, AppSnackBar::Warning, DownloadFeedback::partialFailure(*count, expected - *count));
        return;
    }
    m_deps.feedback.show(view, AppSnackBar::Success,
                         AppLocalizations::trPlural(deleteFiles ? QStringLiteral("home.deleted") : QStringLiteral("home.cleared"), *count,
                                                    {{QStringLiteral("count"), QString::number(*count)}}));
}

} // namespace korvel
