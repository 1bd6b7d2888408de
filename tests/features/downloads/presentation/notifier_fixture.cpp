#include "notifier_fixture.h"

#include "features/downloads/domain/entities/download_error_code.h"

namespace korvel::test {

DownloadQueueStore::WatchHandle
FakeQueueStore::watchAllDownloads(std::function<void(const QList<DownloadEntity>&)> onDownloads,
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

DownloadEntity* FakeQueueStore::find(qint64 id) {
    for (DownloadEntity& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

void FakeQueueStore::emitRows() {
    if (listener)
        listener(rows);
}

void FakeQueueStore::setStatus(qint64 id, DownloadStatus status, std::optional<QString> error) {
    if (DownloadEntity* row = find(id)) {
        row->status = status;
        row->errorMessage = error;
    }
    emitRows();
}

Result<QString> FakeLauncher::start(const DownloadEntity& row) {
    if (failure) {
        if (auto error = failure(row))
            return Result<QString>::failure(error);
    }
    m_store->setStatus(row.id, DownloadStatus::downloading);
    return Result<QString>::success(QStringLiteral("mp4"));
}

QCoro::Task<Result<QString>> FakeLauncher::launchQueued(DownloadEntity row) {
    launched << row.id;
    co_return start(row);
}

QCoro::Task<Result<QString>> FakeLauncher::retry(DownloadEntity row, bool) {
    retried << row.id;
    co_return start(row);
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
    row.createdAt = Instant(std::chrono::seconds(1000 + id));
    return row;
}

NotifierFixture::NotifierFixture(QList<DownloadEntity> rows) {
    store->rows = std::move(rows);
}

void NotifierFixture::create() {
    DownloadsNotifierDeps deps;
    deps.store = store;
    deps.launcher = launcher;
    deps.effects = effects;
    deps.slotAdmission = std::make_shared<DownloadSlotAdmissionService>(store, [](qint64) { return false; });
    deps.progressRegistry = progress;
    deps.gate = gate;
    deps.breaker = breaker;
    deps.dispatchGuard = std::make_shared<DownloadDispatchGuard>(
        [this] { return settings.wifiOnlyMode; }, [this]() -> QCoro::Task<bool> { co_return onWifi; });
    deps.timers = timers;
    deps.clock = clock;
    deps.random = [this](int) { return nextRandom; };
    deps.settings = [this] { return settings; };
    deps.log = [this](LogLevel, const QString& line) { logLines << line; };
    notifier = std::make_unique<DownloadsNotifier>(std::move(deps));
    settle();
}

void NotifierFixture::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void NotifierFixture::advance(Microseconds by) {
    timers->advance(by);
    settle();
}

} // namespace korvel::test
