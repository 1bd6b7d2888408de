/*
 * Supplies in-memory fakes for what a DownloadsNotifier depends on, and a fixture that wires them
 * up. The rows in FakeQueueStore are the shared state: launcher and commands change them through
 * the store, and emitRows then hands the whole list to the watching listener. Flags and callbacks
 * script failures, and lists record calls for a test to inspect. A test gives the rows, calls
 * create, moves time with advance and ends with dispose.
 */
#include "notifier_fixture.h"

#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "core/providers/app/app_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "support/own_temporary_folder.h"

namespace korvel::test {

// Registers a listener and feeds it the current rows before returning, so the watcher starts with
// a full list. There is one slot, so a second call replaces the first listener.
DownloadQueueStore::WatchHandle
FakeQueueStore::watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                  std::function<void(std::exception_ptr)> onError) {
    listener = std::move(onDownloads);
    errorListener = std::move(onError);
    listener(rows);
    auto handle = std::make_shared<int>(0);
    return handle;
}

QCoro::Task<Result<QList<DownloadEntity>>> FakeQueueStore::getAllDownloads() {
    co_return Result<QList<DownloadEntity>>::success(rows);
}

// An unknown id still reports success and still emits, as in the other update calls below. A
// nullopt message clears the error stored before.
QCoro::Task<Result<std::monostate>>
FakeQueueStore::updateDownloadStatus(qint64 id, DownloadStatus status, std::optional<QString> errorMessage) {
    setStatus(id, status, errorMessage);
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<DownloadEntity>> FakeQueueStore::getDownloadById(qint64 id) {
    if (DownloadEntity* row = find(id))
        co_return Result<DownloadEntity>::success(*row);
    co_return Result<DownloadEntity>::failure(AppException::download(QStringLiteral("Download not found")));
}

QCoro::Task<Result<QSet<qint64>>> FakeQueueStore::getDaemonOwnedDownloadIds() {
    // A failed read differs from an empty set, which would mean that no row is owned.
    if (ownershipFails)
        co_return Result<QSet<qint64>>::failure(AppException::storage(QStringLiteral("database is locked")));
    co_return Result<QSet<qint64>>::success(daemonOwned);
}

QCoro::Task<Result<QSet<qint64>>> FakeQueueStore::getDownloadIdsHeldByPausedExecutions() {
    co_return Result<QSet<qint64>>::success(pausedHeld);
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::failDownload(qint64 id, QString message) {
    setStatus(id, DownloadStatus::failed, message);
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<bool>> FakeQueueStore::isDaemonOwned(qint64 id) {
    co_return Result<bool>::success(daemonOwned.contains(id));
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updatePriority(qint64 id, int priority) {
    // The failure comes before any change, so the row keeps its priority and no list is emitted.
    if (priorityWriteFails)
        co_return Result<std::monostate>::failure(
            AppException::storage(QStringLiteral("database is locked")));
    if (DownloadEntity* row = find(id))
        row->priority = priority;
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::saveUserNote(qint64 id, QString note) {
    if (DownloadEntity* row = find(id))
        row->userNote = note;
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updateLocation(qint64 id, QString filename, QString savePath) {
    if (locationWriteFails)
        co_return Result<std::monostate>::failure(AppException::storage(QStringLiteral("database is locked")));
    // Name and folder change before the one emit, so a watcher never sees the new name with the
    // old folder.
    if (DownloadEntity* row = find(id)) {
        row->filename = filename;
        row->savePath = savePath;
    }
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updateScheduledAt(qint64 id, std::optional<Instant> scheduledAt) {
    // A nullopt is stored as it is and takes the schedule off the row; in updateDownloadMetadata
    // it keeps the old value instead.
    if (DownloadEntity* row = find(id))
        row->scheduledAt = scheduledAt;
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updateRecurrenceRuleJson(qint64 id, std::optional<QString> json) {
    if (DownloadEntity* row = find(id))
        row->recurrenceRuleJson = json;
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updateUrl(qint64 id, QString url) {
    if (DownloadEntity* row = find(id))
        row->url = url;
    emitRows();
    co_return Result<std::monostate>::success({});
}

QCoro::Task<Result<DownloadEntity>> FakeQueueStore::createDownload(NewDownload download) {
    DownloadEntity row;
    // The new id is one above the highest in use: 1 for an empty table, 6 beside rows 2 and 5.
    // Deleting the highest row frees its id for the next one.
    row.id = 1;
    for (const DownloadEntity& existing : rows)
        row.id = std::max(row.id, existing.id + 1);
    row.url = download.url;
    row.sourceUrl = download.sourceUrl;
    row.filename = download.filename;
    row.savePath = download.savePath;
    row.platform = download.platform;
    row.downloadMethod = download.downloadMethod;
    row.title = download.title;
    row.thumbnail = download.thumbnail;
    row.uploader = download.uploader;
    row.status = download.initialStatus;
    row.errorMessage = download.errorMessage;
    rows << row;
    emitRows();
    co_return Result<DownloadEntity>::success(row);
}

QCoro::Task<Result<std::monostate>> FakeQueueStore::updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                                          std::optional<QString> thumbnail,
                                                                          std::optional<QString> uploader) {
    if (DownloadEntity* row = find(id)) {
        // An empty string is a value and overwrites the old one; only nullopt keeps it.
        row->title = title ? title : row->title;
        row->thumbnail = thumbnail ? thumbnail : row->thumbnail;
        row->uploader = uploader ? uploader : row->uploader;
    }
    emitRows();
    co_return Result<std::monostate>::success({});
}

// The pointer leads into rows itself, so writes through it change the table. Adding or removing
// rows can move the elements, so callers finish with it before they emit or remove. nullptr means
// that no row has the id; with duplicates the first one wins.
DownloadEntity* FakeQueueStore::find(qint64 id) {
    for (DownloadEntity& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Runs the listener at once, inside the call that changed the rows, so the change must be complete
// by then. Before the first watch nothing happens.
void FakeQueueStore::emitRows() {
    if (listener)
        listener(rows);
}

// Launcher and commands come through here too, so their status changes reach the watcher in the
// same way as the store's own. The error is overwritten along with the status, even by nullopt.
void FakeQueueStore::setStatus(qint64 id, DownloadStatus status, std::optional<QString> error) {
    if (DownloadEntity* row = find(id)) {
        row->status = status;
        row->errorMessage = error;
    }
    emitRows();
}

// Decides the outcome for first launches and retries alike. With no failure callback, or one that
// returns a null error, the row goes to downloading; otherwise it keeps its status and the caller
// gets the error.
Result<QString> FakeLauncher::start(const DownloadEntity& row) {
    if (failure) {
        if (auto error = failure(row))
            return Result<QString>::failure(error);
    }
    m_store->setStatus(row.id, DownloadStatus::downloading);
    return Result<QString>::success(QStringLiteral("mp4"));
}

QCoro::Task<Result<QString>> FakeLauncher::launchQueued(DownloadEntity row) {
    // Noted before the outcome is known, so launched also holds the ids of refused starts.
    launched << row.id;
    co_return start(row);
}

QCoro::Task<Result<QString>> FakeLauncher::retry(DownloadEntity row, RetryLaunch launch) {
    // retried and retryLaunches grow together, so the same index in both describes one call.
    retried << row.id;
    retryLaunches << launch;
    co_return start(row);
}

// Makes the status check for the commands below: from lists the states in which a command is
// allowed, so pausing a queued row fails and leaves it queued. Ids in throwsFor throw instead of
// giving a failure Result; the calling coroutine keeps that exception in its task until it is
// awaited.
Result<std::monostate> FakeCommands::move(qint64 id, std::initializer_list<DownloadStatus> from, DownloadStatus to) {
    if (throwsFor.contains(id))
        throw std::runtime_error("engine gone");
    DownloadEntity* row = m_store->find(id);
    if (!row)
        return Result<std::monostate>::failure(AppException::download(QStringLiteral("Download not found")));
    if (std::find(from.begin(), from.end(), row->status) == from.end())
        return Result<std::monostate>::failure(
            AppException::download(QStringLiteral("Can't do that while ") + toString(row->status)));
    m_store->setStatus(id, to);
    return Result<std::monostate>::success({});
}

QCoro::Task<Result<std::monostate>> FakeCommands::pause(qint64 id) {
    co_return move(id, {DownloadStatus::downloading}, DownloadStatus::paused);
}

QCoro::Task<Result<std::monostate>> FakeCommands::resume(qint64 id) {
    co_return move(id, {DownloadStatus::paused}, DownloadStatus::downloading);
}

QCoro::Task<Result<std::monostate>> FakeCommands::cancel(qint64 id) {
    // Completed, failed and cancelled are not listed, so a second cancel of the same row fails.
    co_return move(id,
                   {DownloadStatus::pending, DownloadStatus::queued, DownloadStatus::downloading, DownloadStatus::paused,
                    DownloadStatus::waitingForNetwork, DownloadStatus::merging},
                   DownloadStatus::cancelled);
}

QCoro::Task<Result<std::monostate>> FakeCommands::stopAndSave(qint64 id) {
    co_return move(id, {DownloadStatus::downloading}, DownloadStatus::completed);
}

QCoro::Task<Result<std::monostate>> FakeCommands::stopStalledForRestart(qint64 id) {
    co_return move(id, {DownloadStatus::downloading}, DownloadStatus::paused);
}

QCoro::Task<Result<std::monostate>> FakeCommands::deleteDownload(qint64 id, bool, bool completedOnly) {
    const DownloadEntity* row = m_store->find(id);
    if (!row)
        co_return Result<std::monostate>::failure(AppException::download(QStringLiteral("Download not found")));
    // A downloading or paused row is refused whatever completedOnly says; with completedOnly set,
    // a failed or queued row is refused as well.
    if (row->status == DownloadStatus::downloading || row->status == DownloadStatus::paused ||
        (completedOnly && row->status != DownloadStatus::completed))
        co_return Result<std::monostate>::failure(
            AppException::download(QStringLiteral("Can't delete while ") + toString(row->status)));
    removeWhere([id](const DownloadEntity& r) { return r.id == id; });
    // The row is already gone here. The failure is about the file, so a caller can get an error
    // and a missing row together.
    if (fileStays.contains(id))
        co_return Result<std::monostate>::failure(AppException::download(QStringLiteral("download_file_not_deleted")));
    co_return Result<std::monostate>::success({});
}

// Emits even when nothing matched, so a watcher may get the same list again.
int FakeCommands::removeWhere(const std::function<bool(const DownloadEntity&)>& test) {
    const int removed = int(m_store->rows.removeIf(test));
    m_store->emitRows();
    return removed;
}

QCoro::Task<Result<int>> FakeCommands::deleteFailedDownloads(bool, QSet<qint64> keep) {
    // keep can be captured by reference because removeWhere runs the test before the coroutine
    // that owns keep ends.
    co_return Result<int>::success(removeWhere([&keep](const DownloadEntity& r) {
        return r.status == DownloadStatus::failed && !keep.contains(r.id);
    }));
}

QCoro::Task<Result<int>> FakeCommands::deleteCompletedDownloads(bool) {
    co_return Result<int>::success(
        removeWhere([](const DownloadEntity& r) { return r.status == DownloadStatus::completed; }));
}

// Counts only and changes no row. For ids 1 and 9 with just row 1 present it gives succeeded 1,
// failed 1 and the error "#9 not found"; an unknown id does not stop the rest.
QCoro::Task<DownloadBatchOutcome> FakeCommands::moveFiles(QList<qint64> ids, QString) {
    DownloadBatchOutcome outcome;
    for (const qint64 id : ids) {
        if (m_store->find(id)) {
            ++outcome.succeeded;
        } else {
            ++outcome.failed;
            outcome.errors << QStringLiteral("#%1 not found").arg(id);
        }
    }
    co_return outcome;
}

QCoro::Task<DownloadBatchOutcome> FakeCommands::renameFiles(QList<qint64> ids, QString folder) {
    co_return co_await moveFiles(std::move(ids), std::move(folder));
}

void RecordingEffects::downloadCompleted(const DownloadEntity& row, const DownloadRunTimes& times) {
    events << "completed " + QString::number(row.id);
    lastCompletion = times;
}

DownloadEntity makeRow(qint64 id, DownloadStatus status, const QString& url) {
    DownloadEntity row;
    row.id = id;
    row.status = status;
    row.url = url;
    row.filename = QStringLiteral("video%1.mp4").arg(id);
    row.downloadMethod = DownloadMethod::ytdlp;
    // Higher ids are newer, so at equal priority and without positions the queue takes row 2
    // before row 1.
    row.createdAt = Instant(std::chrono::seconds(1000 + id));
    return row;
}

QCoro::Task<bool> FakeVault::isInboxPath(QString savePath) {
    co_return looksLikeVaultInboxPath(savePath);
}

QCoro::Task<DownloadVaultPort::Move> FakeVault::moveToVault(qint64 downloadId, std::function<void()> onProgress) {
    moved << downloadId;
    // Progress is reported once, whatever moveOutcome says, and the callback must not be empty.
    onProgress();
    Move move;
    move.outcome = moveOutcome;
    co_return move;
}

QCoro::Task<bool> FakeVault::releaseAfterFinalStop(qint64 downloadId) {
    released << downloadId;
    co_return true;
}

QCoro::Task<std::optional<DownloadVaultPort::ReservationPhase>> FakeVault::directDownloadReservation(qint64 downloadId) {
    // constFind adds no entry; an id without a reservation gives nullopt.
    const auto found = reservations.constFind(downloadId);
    co_return found == reservations.cend() ? std::nullopt : std::optional<ReservationPhase>(*found);
}

QCoro::Task<DownloadVaultPort::Reacquisition> FakeVault::reacquireDirectDownload(qint64 downloadId) {
    reacquired << downloadId;
    Reacquisition answer;
    answer.outcome = reacquireOutcome;
    answer.code = QStringLiteral("vault_reservation_owner_mismatch");
    co_return answer;
}

namespace {

// Start-up recovery as the fixture scripts it: the number of rows it
// reports, or the failure it gives.
class ScriptedStartupRecovery final : public DownloadStartupRecoveryStep {
public:
    explicit ScriptedStartupRecovery(NotifierFixture& fixture)
        : m_fixture(fixture) {}
    QCoro::Task<Result<qint64>> recoverDownloadsOnStartup() override {
        // Counted before the outcome, so failed attempts are included.
        ++m_fixture.recoveries;
        if (m_fixture.recoveryFailure)
            co_return Result<qint64>::failure(m_fixture.recoveryFailure);
        co_return Result<qint64>::success(m_fixture.recoveredRows);
    }

private:
    // Held by reference: the fixture must outlive this object, which reads the scripted result at
    // each call.
    NotifierFixture& m_fixture;
};

// The events and in-app notifications in the fixture's lists, and its rating
// prompt's callback.
class FixtureOutlets final : public DownloadEvents, public RatingPrompt, public DownloadInAppNotifications {
public:
    explicit FixtureOutlets(NotifierFixture& fixture)
        : m_fixture(fixture) {}
    void track(const QString& name, const QVariantMap& properties) override {
        m_fixture.tracked.append({name, properties});
    }
    void trackDiagnostic(const QString& name, const QVariantMap& properties) override {
        m_fixture.diagnostics.append({name, properties});
    }
    void offer() override {
        if (m_fixture.onRatingTriggered)
            m_fixture.onRatingTriggered();
    }
    QCoro::Task<> add(DownloadNotificationMessage message) override {
        // Stored before the task is handed back, so the message is in announced as soon as add
        // returns.
        m_fixture.announced << message;
        co_return;
    }

private:
    NotifierFixture& m_fixture;
};

} // namespace

NotifierFixture::NotifierFixture(QList<DownloadEntity> rows) {
    // Set without an emit; the rows reach the notifier as the first list when it starts to watch
    // the store.
    store->rows = std::move(rows);
}

// Shares the fixture's own fakes, so a test can still change them after the notifier has them. The
// callbacks keep this, and the recovery step and outlets keep a reference, so the fixture must
// stay at one address while they are in use. Each call also replaces queue.
DownloadsNotifierDeps NotifierFixture::notifierDeps() {
    DownloadsNotifierDeps deps;
    QueueSources sources;
    deps.store = store;
    sources.launcher = launcher;
    deps.commands = commands;
    deps.effects = effects;
    sources.slotAdmission = std::make_shared<DownloadSlotAdmissionService>(store, [](qint64) { return false; });
    deps.progressRegistry = progress;
    deps.gate = gate;
    deps.breaker = breaker;
    deps.timers = timers;
    deps.clock = clock;
    sources.random = random;
    deps.settings = std::make_shared<FixtureQueueSettings>(settings);
    deps.log = [this](LogLevel, const QString& line) { logLines << line; };
    deps.connectivity = connectivity;
    deps.network = probe;
    deps.startupRecovery = std::make_shared<ScriptedStartupRecovery>(*this);
    deps.sortingRules = sortingRules;
    deps.linkSources = linkSources;
    deps.preferences = preferences;
    // One object serves as rating prompt, event sink and in-app notifications, so all three report
    // to this fixture.
    const auto outlets = std::make_shared<FixtureOutlets>(*this);
    deps.ratingPrompt = outlets;
    deps.events = outlets;
    const auto quiet = std::make_shared<QuietNotifications>();
    deps.notifications.texts = quiet;
    deps.notifications.inApp = outlets;
    deps.notifications.desktop = quiet;
    deps.stallWatchdog = stallWatchdog;
    deps.mediaOutputProgress = mediaOutputProgress;
    deps.vault = vault;
    // Comes last, when deps and sources are filled. Both guard callbacks read the fixture when
    // asked, so a test can flip wifiOnlyMode or onWifi after create.
    queue = bindQueueParts(deps, settings, sources,
                           std::make_shared<DownloadDispatchGuard>([this] { return settings.wifiOnlyMode; },
                                                                   [this]() -> QCoro::Task<bool> { co_return onWifi; }));
    return deps;
}

void NotifierFixture::create() {
    notifier = std::make_unique<DownloadsNotifier>(notifierDeps());
    settle();
}

void NotifierFixture::dispose() {
    // Needs an earlier create, as notifier is empty until then. It is disposed before the queue
    // parts it was built with are stopped.
    notifier->dispose();
    queue.stop();
}

// Makes five passes because handling one event can post the next, as a chain of awaited steps
// does. It does not wait for time to pass, and a QCoreApplication must exist.
void NotifierFixture::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void NotifierFixture::advance(Microseconds by) {
    timers->advance(by);
    // Lets the work set off by the timers finish, so that a test does not look too early.
    settle();
}

// Gives a null port, so code that reads this provider has to take its path for having no vault.
ProviderOverride noDownloadVault() {
    return downloadVaultProvider.overrideWithValue(std::shared_ptr<DownloadVaultPort>());
}

// Serves tests that go through the providers instead of a NotifierFixture. The launcher must have
// been made on the same store, or the statuses it sets would land in a table that nobody watches.
std::vector<ProviderOverride> fakeDownloadStackOverrides(std::shared_ptr<PreferenceStore> preferences,
                                                         std::shared_ptr<ManualClock> clock,
                                                         std::shared_ptr<ManualTimerSource> timers,
                                                         std::shared_ptr<FakeQueueStore> store,
                                                         std::shared_ptr<FakeLauncher> launcher) {
    // store is copied, not moved, because FakeCommands needs it as well: commands then change the
    // same rows that the queue store provider hands out.
    return {
        sharedPreferencesProvider.overrideWithShared(std::move(preferences)),
        firstLaunchFolderProvider.overrideWithValue(ownTemporaryFolder()),
        clockProvider.overrideWithShared(std::move(clock)),
        timerSourceProvider.overrideWithShared(std::move(timers)),
        downloadQueueStoreProvider.overrideWithShared(store),
        downloadLauncherProvider.overrideWithShared(std::move(launcher)),
        downloadCommandPortProvider.overrideWithShared(std::make_shared<FakeCommands>(store)),
        downloadConnectivityProvider.overrideWithShared(std::make_shared<FakeConnectivity>()),
        downloadNetworkProbeProvider.overrideWithShared(std::make_shared<FakeNetworkProbe>()),
        // Start-up recovery would open the real database beside the fake table.
        downloadStartupRecoveryProvider.overrideWithShared(std::make_shared<NoStartupRecovery>()),
        noDownloadVault(),
    };
}

} // namespace korvel::test
