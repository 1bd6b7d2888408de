// The transition handler of the downloads notifier: bookkeeping and
// follow-ups of every status change of one structural emission.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "features/download_runtime/domain/runtime/retry_request.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/downloads/domain/state/status_transitions.h"

#include <QTimer>

namespace korvel {

using namespace std::chrono_literals;

namespace {

template <class T> std::optional<T> take(QHash<qint64, T>& map, qint64 id) {
    const auto found = map.find(id);
    if (found == map.end())
        return std::nullopt;
    T value = *found;
    map.erase(found);
    return value;
}

constexpr qsizetype maxRememberedFolders = 1024;

bool isNewlyAFailure(const StatusTransition& t) {
    return t.after == DownloadStatus::failed && t.before;
}

bool recordsThumbnail(const DownloadEntity& row) {
    return !row.localThumbnailPath.value_or(QString()).trimmed().isEmpty();
}

// Whether a completed row without a thumbnail could get one now where it
// could not as `before`: it just completed, lost its thumbnail, or its media
// file or its thumbnail link is another one.
bool thumbnailMayBeWantedAnew(const DownloadEntity& before, const DownloadEntity& now) {
    return before.status != DownloadStatus::completed || recordsThumbnail(before) ||
           before.filename != now.filename || before.savePath != now.savePath ||
           before.thumbnail != now.thumbnail || before.sourceKind != now.sourceKind;
}

// The rows of the list before, found by id only when a row moved: most
// lists keep every row in place.
class PreviousRows final {
public:
    explicit PreviousRows(const DownloadRecords& previous) : m_previous(previous) {}

    // The row `now` was, or null for a new one; itself when the record is shared.
    const DownloadEntity* of(qsizetype at, const DownloadEntity& now) {
        if (at < m_previous.size() && m_previous[at].id == now.id)
            return &m_previous[at];
        if (!m_indexed) {
            m_indexed = true;
            m_byId.reserve(m_previous.size());
            for (const DownloadEntity& row : m_previous)
                m_byId.insert(row.id, &row);
        }
        return m_byId.value(now.id, nullptr);
    }

private:
    const DownloadRecords& m_previous;
    bool m_indexed = false;
    QHash<qint64, const DownloadEntity*> m_byId;
};

} // namespace

void DownloadsNotifier::askThumbnailsOfFoundFiles(const QSet<qint64>& flagged, const QSet<qint64>& stillFlagged) {
    QSet<qint64> found = flagged - stillFlagged;
    const DownloadRecords& rows = state().downloads;
    DownloadRecords wanted;
    for (qsizetype i = 0; i < rows.size() && !found.isEmpty(); ++i) {
        const DownloadEntity& row = rows[i];
        if (found.remove(row.id) && row.status == DownloadStatus::completed && !recordsThumbnail(row) &&
            !m_vaultRouting->goesToVault(row))
            wanted.append(rows.record(i));
    }
    if (!wanted.isEmpty())
        m_deps.effects->thumbnailsWanted(wanted);
}

DownloadRunTimes DownloadsNotifier::takeRunTimes(qint64 id) {
    return {take(m_downloadStartedAt, id), take(m_firstBytesAt, id), take(m_postProcessFirstStartedAt, id),
            std::nullopt};
}

void DownloadsNotifier::handleStatusChanges(const DownloadRecords& previous, const DownloadRecords& next,
                                            const DownloadStatusCounts& counts, const DownloadListDiff& diff) {
    if (isDisposed())
        return;
    m_notificationCoordinator->updateSnapshot(next);
    const bool notificationsOn = m_deps.settings->settings().notificationsEnabled;
    DownloadTransitionEffects& effects = *m_deps.effects;
    const Instant now = m_deps.clock->now();

    // Only the small per-id books need a lookup by id; a table without any
    // of them is not indexed at all.
    const bool needsIndex = m_queue->holdsRows() ||
                            !m_downloadStartedAt.isEmpty() || !m_postProcessFirstStartedAt.isEmpty() ||
                            !m_firstBytesAt.isEmpty() || !m_postProcessStartedAt.isEmpty() ||
                            m_retries->holdsSources();
    QHash<qint64, DownloadStatus> statusById;
    if (needsIndex) {
        statusById.reserve(next.size());
        for (const DownloadEntity& row : next)
            statusById.insert(row.id, row.status);
    }

    m_queue->followStatuses(statusById);
    m_stallTracking->sync(next, counts);

    for (const DownloadEntity& gone : diff.removed) {
        if (gone.status == DownloadStatus::completed || recordsThumbnail(gone))
            effects.thumbnailOrphaned(gone.id, gone.localThumbnailPath.value_or(QString()));
    }

    // Rows that keep their status still matter for thumbnails, first bytes
    // and the vault's idle lock.
    bool vaultRowListed = false;
    // Handed on at once as shared records: the first list asks for many.
    // Later lists ask only for the rows whose answer may have changed, and
    // for the rows whose media file was missing at the last scan, so a file
    // that comes back is looked at again.
    DownloadRecords wantThumbnails;
    PreviousRows before(previous);
    const QSet<qint64>& fileMissing = state().fileMissingIds;
    const auto wantsThumbnail = [&](qsizetype at, const DownloadEntity& row) {
        if (row.status != DownloadStatus::completed || recordsThumbnail(row))
            return false;
        if (at < previous.size() && previous.record(at) == next.record(at))
            return fileMissing.contains(row.id);
        const DownloadEntity* was = before.of(at, row);
        return !was || fileMissing.contains(row.id) || thumbnailMayBeWantedAnew(*was, row);
    };
    // Whether a folder is the vault's, asked once a folder: a long history
    // keeps its downloads in a few.
    QHash<QString, bool> vaultFolders;
    // The rows read share one text a folder: found by its address before
    // its characters are hashed.
    QHash<const QChar*, bool> vaultFolderTexts;
    const auto goesToVault = [&](const DownloadEntity& row) {
        if (const auto found = vaultFolderTexts.constFind(row.savePath.constData()); found != vaultFolderTexts.cend())
            return *found;
        bool vault;
        if (const auto found = vaultFolders.constFind(row.savePath); found != vaultFolders.cend()) {
            vault = *found;
        } else {
            vault = m_vaultRouting->goesToVault(row);
            if (vaultFolders.size() < maxRememberedFolders)
                vaultFolders.insert(row.savePath, vault);
        }
        if (vaultFolderTexts.size() < maxRememberedFolders)
            vaultFolderTexts.insert(row.savePath.constData(), vault);
        return vault;
    };
    // While every row so far wants one, none is copied: a first list of a
    // long history whose rows all want one hands on the list itself.
    qsizetype allWantedUpTo = 0;
    for (qsizetype i = 0; i < next.size(); ++i) {
        const DownloadEntity& row = next[i];
        const bool vaultRow = goesToVault(row);
        vaultRowListed = vaultRowListed || vaultRow;
        const bool wanted = !vaultRow && wantsThumbnail(i, row);
        if (wanted && allWantedUpTo == i) {
            ++allWantedUpTo;
        } else {
            if (allWantedUpTo == i) {
                wantThumbnails = DownloadRecords(next.records().mid(0, i));
                allWantedUpTo = -1;
            }
            if (wanted)
                wantThumbnails.append(next.record(i));
        }
        if (row.status == DownloadStatus::downloading && (row.totalBytes > 0 || row.downloadedBytes > 0) &&
            m_downloadStartedAt.contains(row.id) && !m_firstBytesAt.contains(row.id))
            m_firstBytesAt.insert(row.id, now);
    }
    if (vaultRowListed)
        m_vaultRouting->keepAwake();
    if (allWantedUpTo == next.size() && !next.isEmpty())
        wantThumbnails = next;
    if (!wantThumbnails.isEmpty())
        effects.thumbnailsWanted(wantThumbnails);

    // The platforms of the rows before the batch, counted once for all the
    // rows it adds: a long history is walked once, not once a new row.
    std::optional<std::map<QString, int>> frequency;
    for (const StatusTransition& t : diff.transitions) {
        if (isDisposed())
            return;
        const DownloadEntity& row = next[t.index];
        if (t.isNew()) {
            if (!frequency)
                frequency = SmartQueueService::computePlatformFrequency(previous);
            // No platform seen before boosts no row: a first list's rows
            // are not read at all here.
            if (!frequency->empty())
                applySmartQueuePriority(row, *frequency);
            if (m_storedListRead)
                effects.downloadAdded(row);
            continue;
        }
        if (t.entered(DownloadStatus::downloading)) {
            m_downloadStartedAt.insert(row.id, now);
            m_firstBytesAt.remove(row.id);
            if (row.totalBytes > 0 || row.downloadedBytes > 0)
                m_firstBytesAt.insert(row.id, now);
            const std::optional<RetryNote> note = m_retries->takeSource(row.id);
            effects.downloadStarted(row, note);
        }
        if (t.enteredPostProcessing()) {
            if (!m_postProcessFirstStartedAt.contains(row.id))
                m_postProcessFirstStartedAt.insert(row.id, now);
            m_postProcessStartedAt.insert(row.id, now);
        } else if (!DownloadStatusFamily::isPostProcessing(row.status)) {
            m_postProcessStartedAt.remove(row.id);
        }
        if (t.reachedTerminal())
            m_retries->forgetSource(row.id);
        if (t.reachedTerminal() && t.after == DownloadStatus::cancelled) {
            m_deps.stallWatchdog->forget(row.id);
            const DownloadRunTimes times = takeRunTimes(row.id);
            effects.downloadCancelled(row, times, *t.before);
            if (m_vaultRouting->goesToVault(row))
                detach(m_vaultRouting->releaseFinalFailed(row.id), this);
        }
        if (t.entered(DownloadStatus::completed)) {
            DownloadRunTimes times = takeRunTimes(row.id);
            times.maxStallMs = m_deps.stallWatchdog->takeMaxStallMs(row.id);
            effects.downloadCompleted(row, times);
            // A vault download is only taken into the vault: it is not sorted,
            // announced or counted for the rating prompt.
            if (m_vaultRouting->goesToVault(row)) {
                detach(m_vaultRouting->ingestCompleted(row), this);
                continue;
            }
            detach(m_completionEffects->complete(row, notificationsOn), this);
            m_completionEffects->countTowardRating();
            continue;
        }
        if (isNewlyAFailure(t))
            handleFailure(row, takeRunTimes(row.id), notificationsOn);
    }

    // Entries made in this batch belong to rows of the new list; only older
    // ones can name deleted rows, and those exist only when it was indexed.
    if (needsIndex) {
        const auto gone = [&statusById](const auto& entry) { return !statusById.contains(entry.key()); };
        m_downloadStartedAt.removeIf(gone);
        m_postProcessFirstStartedAt.removeIf(gone);
        m_firstBytesAt.removeIf(gone);
        m_postProcessStartedAt.removeIf(gone);
        m_queue->forgetGoneRows(statusById);
        m_retries->forgetGoneRows(statusById);
    }

    m_queue->kick(100ms);
}

void DownloadsNotifier::handleFailure(const DownloadEntity& row, const DownloadRunTimes& times,
                                      bool notificationsOn) {
    const DownloadErrorCode code = resolveTelemetryErrorCode(row);
    const bool refreshLink = !m_retries->recoveryBudgetSpent(row.id) && m_linkRefresher->applies(row, code);
    const bool recipeFallback = !refreshLink && !RetryRunner::isStrictBrowserYouTubeDownload(row.browserIntentId, row.platform) && !row.isOneShotBrowserPost() &&
                                !m_retries->recoveryBudgetSpent(row.id) &&
                                shouldFallbackBrowserRecipeAfterFailure(row.browserIntentId, code);
    const bool scheduledRetry = !isDisposed() && m_retries->scheduledRetryApplies(row, code);
    const bool recovering = refreshLink || recipeFallback || scheduledRetry;
    const bool vaultRow = m_vaultRouting->goesToVault(row);
    m_deps.effects->downloadFailed(row, times, recovering);
    if (notificationsOn && !recovering && !vaultRow)
        announce(row);
    if (!recovering || isDisposed()) {
        if (vaultRow)
            detach(m_vaultRouting->releaseFinalFailed(row.id), this);
        return;
    }
    if (refreshLink || recipeFallback) {
        m_retries->spendRecoveryBudget(row.id);
        // Started after this batch is published, so a recovery that gives up
        // at once finds its row final when it announces it.
        QTimer::singleShot(0, this, [this, row, refreshLink] {
            if (isDisposed())
                return;
            if (refreshLink)
                detach(m_retries->runLinkRefresh(row), this);
            else
                detach(m_retries->runAutomaticRetry(row.id, true), this);
        });
        return;
    }
    std::optional<Microseconds> minimum;
    if (code == DownloadErrorCode::circuitBreakerOpen) {
        const int remaining = m_deps.breaker->getRemainingCooldownSeconds(PlatformDetector::circuitKey(row.url));
        minimum = std::chrono::seconds(std::max(remaining + 2, 5));
    }
    m_retries->scheduleAutomaticRetry(row, minimum);
}

} // namespace korvel
