/*
 * Builds the download control operations on a real database and repository, with scripted engines
 * in place of yt-dlp and the native downloader. A test adds a row, sets the answers the fakes
 * shall give, runs a control operation and then reads the row, the files and the recorded engine
 * calls. The fixture's constructor wires the shared objects together, so repository and control
 * see the same rows, vault admission and log. Recorded calls carry the row or task id, which makes
 * their order and target comparable as plain strings.
 */
#pragma once

#include "../../idle_engine_routes.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/platform/timer_source.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "support/fixed_random.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// The yt-dlp engine as the control operations see it; answers are set per test.
class FakeYtDlpControl final : public YtDlpDownloadControl {
public:
    // Calls in the order they arrive, as verb and id, for example "cancel 1". The native YouTube
    // pause and resume, and the plain queries, leave no entry here.
    QStringList calls;
    bool cancelAnswer = true;
    bool discardAnswer = true;
    bool pauseNativeAnswer = false;
    bool pauseAnswer = true;
    bool resumeNativeAnswer = false;
    bool resumeAnswer = false;
    bool savableLive = false;
    bool orphanedHls = false;
    bool stoppable = false;
    bool keepsProgress = true;
    // Polls of ownsDownloadWork that still answer true.
    mutable int ownedPolls = 0;
    // The fixture sets this to an existing folder before the control operations are built;
    // workspace paths are derived from it.
    QString root;
    QStringList sweptProtected;

    QCoro::Task<bool> cancelByDownloadId(qint64 id) override { calls << QStringLiteral("cancel %1").arg(id); co_return cancelAnswer; }
    QCoro::Task<bool> discardTempDownload(qint64 id, QString folder) override
    {
        calls << QStringLiteral("discard %1").arg(id);
        // The folder goes only when the answer is true. After a refused discard it is still on
        // disk, so a test can repeat the operation and see it removed.
        if (discardAnswer)
            QDir(folder).removeRecursively();
        co_return discardAnswer;
    }
    QCoro::Task<bool> pauseNativeYouTubeByDownloadId(qint64) override { co_return pauseNativeAnswer; }
    QCoro::Task<bool> pauseByDownloadId(qint64 id) override { calls << QStringLiteral("pause %1").arg(id); co_return pauseAnswer; }
    QCoro::Task<bool> resumeNativeYouTubeByDownloadId(qint64) override { co_return resumeNativeAnswer; }
    QCoro::Task<bool> resumeByDownloadId(qint64 id) override { calls << QStringLiteral("resume %1").arg(id); co_return resumeAnswer; }
    // Shares its flag with the stop call below, so the promise and the outcome cannot disagree.
    bool canStopForRestart(qint64) const override { return stoppable; }
    QCoro::Task<bool> stopForRestartByDownloadId(qint64 id) override
    {
        calls << QStringLiteral("stop %1").arg(id);
        co_return stoppable;
    }
    // Answers true as many times as ownedPolls says and false from then on. With 2, the polls give
    // true, true, false; the first comparison stops the count from going below zero.
    bool ownsDownloadWork(qint64) const override { return ownedPolls > 0 && ownedPolls--; }
    QCoro::Task<bool> stopKeepsProgress(std::optional<QString>, bool) override { co_return keepsProgress; }
    QCoro::Task<bool> hasSavableLiveRecording(QString) override { co_return savableLive; }
    // Publishes `published` (when set) after telling a new workspace, or fails with `refuseSave`.
    std::optional<QByteArray> published;
    // Thrown only after the workspace has been reported, so a refused save leaves a folder that
    // the caller already knows about.
    std::optional<AppException> refuseSave;
    QCoro::Task<QString> stopAndFinalizeLiveHls(QString filename, qint64 id, std::function<QCoro::Task<>(QString)> onWorkspace,
                                                QString saveFolder, MediaOutputRequest output, QString) override
    {
        calls << QStringLiteral("save %1").arg(id);
        // Stored before anything can fail, so the requested output can be checked after a refused
        // save too.
        savedOutput = output;
        const QString finalization = QDir(root).filePath(QStringLiteral("%1_final").arg(id));
        QDir().mkpath(finalization);
        // The folder exists before the caller hears of it, and the caller finishes its own work,
        // such as noting the path, before the save goes on.
        co_await onWorkspace(finalization);
        if (refuseSave)
            throw *refuseSave;
        const QString path = QDir(saveFolder).filePath(filename);
        // Without published bytes the path is still returned but no file is written, which plays
        // an engine that reports success without leaving output.
        if (published) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(*published);
        }
        co_return path;
    }
    std::optional<MediaOutputRequest> savedOutput;
    QCoro::Task<bool> hasOrphanedHlsPartial(QString) override { co_return orphanedHls; }
    QString durableWorkspaceFor(qint64 id) const override { return QDir(root).filePath(QStringLiteral("%1_work").arg(id)); }
    QString temporaryRoot() const override { return root; }
    QCoro::Task<int> cleanupTempDownloads(QStringList protectedPaths) override
    {
        // Notes which paths the caller wants kept. Nothing is deleted, hence the count of 0.
        sweptProtected = protectedPaths;
        co_return 0;
    }
};

class FakeNativeDownloads final : public NativeDirectDownloads {
public:
    QStringList calls;
    // When set, pause, resume and cancel throw a download exception with this text. Cleanup and
    // start are not affected.
    std::optional<QString> failWith;

    // Built from the row id alone: row 1 is task-1. Expected calls and error texts in tests depend
    // on this form.
    QString taskIdFor(const DownloadEntity& row) const override { return QStringLiteral("task-%1").arg(row.id); }
    QCoro::Task<> pauseDownload(QString id) override { co_await answer(QStringLiteral("pause ") + id); }
    QCoro::Task<> resumeDownload(QString id) override { co_await answer(QStringLiteral("resume ") + id); }
    QCoro::Task<> cancelDownload(QString id) override { co_await answer(QStringLiteral("cancel ") + id); }
    // Still works while failWith is set, so a test can see whether clean-up follows a failed
    // cancel.
    QCoro::Task<> cleanupDownload(QString id) override { calls << QStringLiteral("cleanup ") + id; co_return; }
    QCoro::Task<Result<std::monostate>> startDownload(qint64 id) override
    {
        calls << QStringLiteral("start %1").arg(id);
        co_return Result<std::monostate>::success({});
    }

private:
    // Taken by value because a coroutine keeps its own copy of such a parameter, while a reference
    // to the caller's temporary string could dangle.
    QCoro::Task<> answer(QString call)
    {
        // Noted before the throw, so a call that fails is listed as well.
        calls << call;
        if (failWith)
            throw AppException::download(*failWith);
        co_return;
    }
};

// A real database file, the real repository and the control operations over fake engines.
// The companion browser's request contexts, kept per download id; a one-shot
// POST's is handed out once.
class KeptBrowserRequests final : public BrowserDirectRequestVault {
public:
    // Tests fill this directly; the key is the row's download id.
    QMap<qint64, BrowserDirectRequestContext> kept;
    // Leaves the entry in place, also for a one-shot POST, so it can be read repeatedly.
    QCoro::Task<std::optional<BrowserDirectRequestContext>> read(qint64 downloadId, QString) override {
        if (!kept.contains(downloadId))
            co_return std::nullopt;
        co_return kept.value(downloadId);
    }
    QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeOneShotPost(qint64 downloadId, QString) override {
        // An ordinary request is not handed out here and stays kept.
        if (!kept.contains(downloadId) || !kept.value(downloadId).isOneShotPost())
            co_return std::nullopt;
        // Takes the entry out while returning it, so a second call for the same id finds nothing.
        co_return kept.take(downloadId);
    }
    QCoro::Task<> remove(qint64 downloadId) override {
        kept.remove(downloadId);
        co_return;
    }
};

// Members are initialised in the order they stand and destroyed in reverse. The folder must stay
// first, because the database path comes from it and the folder should be removed last; the data
// source needs the database, and the cookie vault needs its secrets. Moving a member can break
// this.
struct ControlFixture {
    QTemporaryDir dir;
    QString saveDir = dir.filePath(QStringLiteral("save"));
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("k.db")));
    std::shared_ptr<DownloadLocalDataSource> data = std::make_shared<DownloadLocalDataSource>(db);
    // The batch notes the repository reads as it creates rows.
    std::shared_ptr<PlaylistContextHolder> batchNotes = std::make_shared<PlaylistContextHolder>();
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<FakeYtDlpControl> ytdlp = std::make_shared<FakeYtDlpControl>();
    std::shared_ptr<FakeNativeDownloads> native = std::make_shared<FakeNativeDownloads>();
    std::shared_ptr<DownloadControlOperations> control;
    std::shared_ptr<KeptBrowserRequests> browserRequests = std::make_shared<KeptBrowserRequests>();
    std::shared_ptr<MemorySecrets> browserSecrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<browser::BrowserSessionCookieVault> browserSessions =
        std::make_shared<browser::BrowserSessionCookieVault>(browserSecrets, std::make_shared<ManualClock>());
    // Takes log lines of every level, not just warnings, from both the repository and the control
    // operations.
    QStringList warnings;

    ControlFixture()
    {
        QDir().mkpath(saveDir);
        ytdlp->root = dir.filePath(QStringLiteral("root"));
        // Made up front, since tests and the fake engine create workspaces beneath it.
        QDir().mkpath(ytdlp->root);
        DownloadRepositoryDeps deps;
        deps.localDataSource = data;
        deps.timers = std::make_shared<QtTimerSource>();
        deps.refererHolder = std::make_shared<DownloadRefererHolder>();
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        // The same object stays reachable as a member, so a test can add a request after
        // construction and the repository will find it.
        deps.directRequestVault = browserRequests;
        deps.sessionCookieVault = browserSessions;
        deps.playlistContextHolder = batchNotes;
        // Holds a pointer to this fixture, so the fixture has to stay where it was built for as
        // long as the repository or control may log.
        deps.log = [this](LogLevel, const QString& line) { warnings << line; };
        repository = std::make_shared<DownloadRepositoryImpl>(deps);
        // No daemon service is supplied, so pausing a daemon-linked row reports that the service
        // is unavailable.
        DownloadControlDeps controlDeps;
        controlDeps.repository = repository;
        controlDeps.ytdlp = ytdlp;
        controlDeps.native = native;
        // The same admission object as the repository's, so both sides follow one decision.
        controlDeps.vaultAdmission = deps.vaultAdmission;
        controlDeps.gallery = std::make_shared<IdleGalleryControl>();
        controlDeps.ytdlpRetry = std::make_shared<IdleRetryRuns>();
        controlDeps.random = std::make_shared<FixedRandom>();
        controlDeps.log = deps.log;
        control = std::make_shared<DownloadControlOperations>(controlDeps);
    }

    // Creates the row through the repository, then writes the status straight to the data source.
    // That lets a test begin in any status without passing through the ones before it. In a fresh
    // fixture the first row has id 1.
    qint64 add(const QString& method, DownloadStatus status, const QString& filename = QStringLiteral("clip.mp4"),
               std::optional<QString> tempDir = {})
    {
        NewDownload row;
        row.url = QStringLiteral("https://example.com/v/%1").arg(filename);
        row.filename = filename;
        row.savePath = saveDir;
        row.platform = QStringLiteral("unknown");
        row.downloadMethod = method;
        const qint64 id = waitTask(repository->createDownload(row)).dataOrThrow().id;
        waitTask(data->updateDownloadStatus(id, status));
        // Left out when no folder is given, so the row keeps the temp path it was created with.
        if (tempDir)
            waitTask(data->updateTempDirPath(id, tempDir));
        return id;
    }

    void exec(const QString& sql, const SqlArgs& args)
    {
        // The lambda captures nothing and receives all it needs by value. Parameters are copied
        // into the coroutine, whereas captures would belong to the lambda object, which is a
        // temporary.
        waitTask([](std::shared_ptr<AppDatabase> on, QString statement, SqlArgs values) -> QCoro::Task<> {
            auto running = on->run([statement, values](DatabaseSession& s) { s.connection().execute(statement, values); });
            co_await std::move(running);
        }(db, sql, args));
    }

    // A failed yt-dlp row of a browser intent, with the journal entry of its envelope.
    qint64 addBrowserIntent(const QString& intentId, const QString& url, const QString& envelopeJson,
                            qint64 handoffVersion = 2)
    {
        // The row comes first because the journal entry stores its id. Both carry the same intent
        // id, which ties them together.
        NewDownload created;
        created.url = url;
        created.filename = QStringLiteral("clip.mp4");
        created.savePath = saveDir;
        created.platform = QStringLiteral("unknown");
        created.downloadMethod = DownloadMethod::ytdlp;
        created.browserIntentId = intentId;
        const qint64 id = waitTask(repository->createDownload(created)).dataOrThrow().id;
        waitTask(data->updateDownloadStatus(id, DownloadStatus::failed, QStringLiteral("serverError:HTTP 403")));
        // The handoff id is derived from the row, so row 7 gets handoff_7 and several intents in
        // one test do not collide.
        exec(QStringLiteral("INSERT INTO browser_intent_journal_entries (intent_id, handoff_id, handoff_version, "
                            "envelope_json, state, download_id) VALUES (?1, ?2, ?3, ?4, 'materialized', ?5)"),
             {intentId, QStringLiteral("handoff_%1").arg(id), handoffVersion, envelopeJson, id});
        return id;
    }

    // Throws when the row does not exist. Use stored to check whether a deleted row is really
    // gone.
    DownloadEntity row(qint64 id) { return waitTask(repository->getDownloadById(id)).dataOrThrow(); }
    std::optional<Download> stored(qint64 id) { return waitTask(data->getDownloadById(id)); }
    // Hidden and removed are different states: a hidden row is still stored. The row must exist,
    // as the optional is used without a test.
    bool visible(qint64 id) { return stored(id)->boolean(QStringLiteral("history_visible")); }

    // Replaces a file of the same name. The bytes are on disk when the path is returned, because
    // the file object closes as the function ends.
    QString writeSaved(const QString& name, const QByteArray& bytes = "media")
    {
        const QString path = QDir(saveDir).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

template <class T> QString failureText(const Result<T>& result)
{
    // An empty text means success, so comparing with an expected message also fails when the
    // operation unexpectedly succeeded.
    if (result.isSuccess())
        return {};
    try {
        // Rethrowing is how the stored exception's real type is reached. An application exception
        // gives its bare message; others go through errorText.
        std::rethrow_exception(result.exceptionOrNull());
    } catch (const AppException& e) {
        return e.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

} // namespace korvel::test
