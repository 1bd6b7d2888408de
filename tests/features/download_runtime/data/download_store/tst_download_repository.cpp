/*
 * Runs the download repository against a real SQLite store and checks three things: the result it
 * returns, the row left behind, and its effects on disk and on collaborators. Most tests follow
 * one path: build a fixture, replace the collaborators of interest in `f.deps`, ask for a
 * repository, then block on its coroutine with `waitTask`. Collaborators have to be set before the
 * repository that should use them is requested. Failures are compared as text through `outcome`,
 * so messages and codes such as `vault_reservation_required` are part of the contract pinned here.
 * Time is driven by recorded or manual timers, except in the lock test, which waits on real ones.
 */
#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "../../run_port_fakes.h"
#include "repository_test_support.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Compares states by name, so a failed QCOMPARE prints for example "paused" against "failed"
// instead of bare enum numbers.
QString status(RepositoryFixture& f, qint64 id) {
    return toString(f.statusOf(id));
}

// Reads the stored column and not the returned entity. A column without a value comes back as
// nullopt, which the pause test relies on to prove that no error was written.
std::optional<QString> errorOf(RepositoryFixture& f, qint64 id) {
    return f.row(id).optText(QStringLiteral("error_message"));
}

// Creates a small file whose modification time is now, or `modified` when given. The time matters
// because cleanup of cancelled output compares it with the creation time of the row: a file
// touched after the insert counts as fresh, while one dated earlier counts as somebody else's.
void touch(const QString& path, std::optional<QDateTime> modified = {}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("media");
    // The bytes must reach the disk before the time is set. A write still held in the buffer would
    // go out when the file closes and move the modification time back to now.
    file.flush();
    if (modified)
        QVERIFY(file.setFileTime(*modified, QFileDevice::FileModificationTime));
}

// Throws on the first `failures` runs and answers 7 from then on, counting each run through
// `calls`. With failures = 2, runs one and two throw and run three returns. As this is a
// coroutine, the exception is kept in the task and surfaces where it is awaited. The text always
// speaks of a lock, whatever the code says, so a test can show which of the two decides.
QCoro::Task<int> failingTimes(int* calls, int failures, int extendedCode) {
    if (++*calls <= failures)
        throw SqliteException(extendedCode, QStringLiteral("database is locked"));
    co_return 7;
}

// A reachability probe that changes the row while its caller waits: it stores `paused` first and
// only then reports the network as down. The data source is taken by value, so the coroutine frame
// keeps it alive across the suspension.
QCoro::Task<bool> pauseThenAnswer(std::shared_ptr<DownloadLocalDataSource> local, qint64 id) {
    co_await local->updateDownloadStatus(id, DownloadStatus::paused);
    co_return false;
}

// Probe answers for the two definite cases. The third case, no probe at all, is made by leaving
// `isInternetReachable` unset.
QCoro::Task<bool> unreachable() {
    co_return false;
}
QCoro::Task<bool> reachable() {
    co_return true;
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot named `x_data` with `x`, running `x`
// once per row, so both names have to change together. Slots that touch a database build their own
// fixture or temporary directory, so they share no state and do not depend on their order.
class DownloadRepositoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rule is about neighbouring path segments, not substrings: `vault` directly followed by
    // `inbox`, in any letter case and with either slash direction. `vault-inbox` is a single
    // segment and `Vault/x/Inbox` has one in between, so both are ordinary folders. Parent steps
    // are resolved first: `Vault/Inbox/../Movies` comes down to `Vault/Movies`, which is outside
    // the inbox.
    void inboxPathByItsText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inbox");
        QTest::newRow("lower case") << "/home/u/.local/share/korvel/vault/inbox/r/clip.mp4" << true;
        QTest::newRow("as the folder is named") << "/home/u/.local/share/korvel/Vault/Inbox/r" << true;
        QTest::newRow("upper case inside") << "/x/VAULT/inbox/y" << true;
        QTest::newRow("another drive") << "D:\\Backup\\Vault\\Inbox\\r\\clip.mp4" << true;
        QTest::newRow("one segment") << "/home/u/vault-inbox/r" << false;
        QTest::newRow("apart") << "/home/u/Vault/x/Inbox" << false;
        QTest::newRow("stepped out") << "/home/u/Vault/Inbox/../Movies" << false;
    }
    void inboxPathByItsText() {
        QFETCH(QString, path);
        QFETCH(bool, inbox);
        QCOMPARE(looksLikeVaultInboxPath(path), inbox);
    }

    // Creation makes the whole folder chain, here two levels at once, and stores the row as
    // pending. An error text supplied with the request is kept as it stands, without a code in
    // front, unlike the texts written by `failDownload`.
    void createMakesTheFolderAndAPendingRow() {
        RepositoryFixture f;
        const QString folder = QDir(f.folder()).filePath(QStringLiteral("a/b"));
        NewDownload d = newDownload(folder);
        d.errorMessage = QStringLiteral("note");
        const auto created = waitTask(f.repository()->createDownload(d));
        // QCOMPARE leaves the test on a mismatch, so the result is dereferenced below only after a
        // success.
        QCOMPARE(outcome(created), QStringLiteral("success"));
        const DownloadEntity row = *created.dataOrNull();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(toString(row.status), QStringLiteral("pending"));
        QCOMPARE(row.title, std::optional(QStringLiteral("Clip")));
        QCOMPARE(row.errorMessage, std::optional(QStringLiteral("note")));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
        QVERIFY(f.warnings.isEmpty());
    }

    // Three refusals that must all come before the insert; the row count of zero at the end covers
    // them together.
    void createRefusesAFolderItCannotUse() {
        RepositoryFixture f;
        const QString file = QDir(f.folder()).filePath(QStringLiteral("plain"));
        // A regular file sits where a parent directory would be needed, so creating `plain/sub`
        // fails on any platform without changing permissions.
        touch(file);
        const auto blocked =
            waitTask(f.repository()->createDownload(newDownload(file + QStringLiteral("/sub"))));
        // Only the beginning is pinned, up to the opening parenthesis. What follows it is left
        // open, while the kind and the resource of the error are checked exactly.
        QVERIFY(outcome(blocked).startsWith(
            QStringLiteral("Cannot access download folder: Cannot create directory (")));
        QCOMPARE(appError(blocked.exceptionOrNull())->kind(), AppException::Kind::permission);
        QCOMPARE(appError(blocked.exceptionOrNull())->resource(),
                 std::optional(file + QStringLiteral("/sub")));

        // The same inbox path is tried twice. With reservation `r1`, which this test never sets
        // up, the request is invalid; without any reservation id it is refused because the path
        // itself demands one. A caller therefore cannot write into the inbox by leaving the id
        // out.
        NewDownload vault = newDownload(QDir(f.folder()).filePath(QStringLiteral("vault/inbox/r1")));
        vault.vaultReservationId = QStringLiteral("r1");
        QCOMPARE(outcome(waitTask(f.repository()->createDownload(vault))),
                 QStringLiteral("vault_reservation_invalid"));
        NewDownload inbox = newDownload(vault.savePath);
        QCOMPARE(outcome(waitTask(f.repository()->createDownload(inbox))),
                 QStringLiteral("vault_reservation_required"));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 0);
    }

    // A batch note held for a URL is used up by the first row created for that URL. The test
    // creates several downloads of the same URL in turn, so each later row shows what remains once
    // the note is gone.
    void createTakesThePlaylistContextOnce() {
        RepositoryFixture f;
        auto holder = std::make_shared<PlaylistContextHolder>();
        const QString selection = QStringLiteral("yt_PL1__sel_0123456789abcdef");
        const QString url = QStringLiteral("http://127.0.0.1/clip.mp4");
        // Keyed by URL, with 3 as the index of that URL in the playlist. The group id has two
        // parts: `yt_PL1` before `__sel_` names the source playlist, and the complete text names
        // this particular selection. The checks below expect the first part as `sourceId` and the
        // whole as `sourceSelectionId`.
        holder->stampBatch({url}, selection, {{url, 3}}, QStringLiteral("Mix"));
        auto scopes = std::make_shared<FixedCreationScopes>();
        // The playlist is stored before the download is filed, so that the library scope points at
        // an existing `user_a` when the membership row is written.
        waitTask(f.local->upsertUserPlaylist(QStringLiteral("user_a"), QStringLiteral("A")));
        scopes->library =
            LibraryFiling{std::nullopt, QStringLiteral("user_a"), std::nullopt, std::nullopt};
        f.deps.playlistContextHolder = holder;
        f.deps.creationScopes = scopes;
        auto repository = f.repository();

        const DownloadEntity first =
            *waitTask(repository->createDownload(newDownload(f.folder()))).dataOrNull();
        QCOMPARE(first.playlistId, std::optional(selection));
        QCOMPARE(first.playlistTitle, std::optional(QStringLiteral("Mix")));
        QCOMPARE(first.playlistIndex, std::optional<qint64>(3));
        QCOMPARE(first.sourceKind, std::optional(QStringLiteral("youtube_playlist")));
        QCOMPARE(first.sourceId, std::optional(QStringLiteral("yt_PL1")));
        QCOMPARE(first.sourceSelectionId, std::optional(selection));
        // Two kinds of playlist meet in one row here: the source playlist goes into the columns of
        // the download, while the library filing adds a membership in `user_a`. Neither replaces
        // the other.
        QCOMPARE(f.integer(
                     QStringLiteral("SELECT COUNT(*) FROM user_playlist_items WHERE playlist_id = 'user_a'")),
                 1);

        // Same URL, but the note has been taken, so the row carries no playlist and no source
        // kind. Without this a later, unrelated download of the URL would show up as a member of
        // the old batch.
        const DownloadEntity second =
            *waitTask(repository->createDownload(newDownload(f.folder()))).dataOrNull();
        QCOMPARE(second.playlistId, std::nullopt);
        QCOMPARE(second.sourceKind, std::nullopt);

        // A vault download never joins the library scope's playlist.
        scopes->identity = DownloadSourceIdentityScope{QStringLiteral("tiktok_post"), QStringLiteral("post1"),
                                                       QStringLiteral("sel1"),
                                                       QStringLiteral("https://www.tiktok.com/@a/video/1")};
        // The repository built earlier sees the new identity because it shares the scopes object
        // through a pointer. With no batch note left for the URL, the source fields come from that
        // scope.
        const DownloadEntity tiktok =
            *waitTask(repository->createDownload(newDownload(f.folder()))).dataOrNull();
        QCOMPARE(tiktok.sourceKind, std::optional(QStringLiteral("tiktok_post")));
        QCOMPARE(tiktok.sourceSelectionId, std::optional(QStringLiteral("sel1")));

        // The identity a start carries with its row is the one stamped.
        NewDownload carried = newDownload(f.folder());
        // The scope still holds `post1` and `sel1` at this point. The row must end up with `post2`
        // and `sel2`, which shows that the identity inside the request takes precedence over the
        // surrounding scope.
        carried.sourceIdentity = DownloadSourceIdentityScope{
            QStringLiteral("tiktok_post"), QStringLiteral("post2"), QStringLiteral("sel2"),
            QStringLiteral("https://www.tiktok.com/@a/video/2")};
        const DownloadEntity own = *waitTask(repository->createDownload(carried)).dataOrNull();
        QCOMPARE(own.sourceId, std::optional(QStringLiteral("post2")));
        QCOMPARE(own.sourceSelectionId, std::optional(QStringLiteral("sel2")));
        QCOMPARE(own.sourceCollectionUrl, std::optional(QStringLiteral("https://www.tiktok.com/@a/video/2")));
    }

    // The group id alone decides the source columns. A `yt_` id with a `__sel_` part gives a
    // playlist kind and its source id; a `batch_` id gives a batch kind without a source id; the
    // bare `yt_PL1` gives neither, although it is still stored as the playlist id of the row.
    void createStampsThePlacementItsRequestCarries_data() {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<std::optional<QString>>("sourceKind");
        QTest::addColumn<std::optional<QString>>("sourceId");
        QTest::addColumn<std::optional<QString>>("sourceSelectionId");
        const QString selection = QStringLiteral("yt_PL1__sel_0123456789abcdef");
        QTest::newRow("a playlist selection") << selection << std::optional(QStringLiteral("youtube_playlist"))
                                              << std::optional(QStringLiteral("yt_PL1")) << std::optional(selection);
        QTest::newRow("a batch") << QStringLiteral("batch_7") << std::optional(QStringLiteral("batch"))
                                 << std::optional<QString>() << std::optional(QStringLiteral("batch_7"));
        QTest::newRow("another group") << QStringLiteral("yt_PL1") << std::optional<QString>()
                                       << std::optional<QString>() << std::optional<QString>();
    }
    // A start's own placement wins over the batch's held note for its URL
    // and leaves that note to the batch's own row.
    void createStampsThePlacementItsRequestCarries() {
        QFETCH(QString, groupId);
        QFETCH(std::optional<QString>, sourceKind);
        QFETCH(std::optional<QString>, sourceId);
        QFETCH(std::optional<QString>, sourceSelectionId);
        RepositoryFixture f;
        auto holder = std::make_shared<PlaylistContextHolder>();
        NewDownload placed = newDownload(f.folder());
        // The competing note is registered for the very URL of the placed download. If the
        // repository looked at the holder first, the row would come out as `batch_other` with the
        // title "Batch".
        holder->stampBatch({placed.url}, QStringLiteral("batch_other"), {}, QStringLiteral("Batch"));
        f.deps.playlistContextHolder = holder;
        auto repository = f.repository();

        placed.playlistPlacement = PlaylistPlacement{groupId, 4, QStringLiteral("Mix")};
        const DownloadEntity row = *waitTask(repository->createDownload(placed)).dataOrNull();
        QCOMPARE(row.playlistId, std::optional(groupId));
        QCOMPARE(row.playlistTitle, std::optional(QStringLiteral("Mix")));
        QCOMPARE(row.playlistIndex, std::optional<qint64>(4));
        QCOMPARE(row.sourceKind, sourceKind);
        QCOMPARE(row.sourceId, sourceId);
        QCOMPARE(row.sourceSelectionId, sourceSelectionId);
        // Peeking leaves the note in place, so the failing start below can be checked against the
        // same note.
        QCOMPARE(holder->peek(placed.url)->groupId, QStringLiteral("batch_other"));

        // A start that fails before its row inserts nothing and leaves the note alone.
        const QString file = QDir(f.folder()).filePath(QStringLiteral("plain"));
        touch(file);
        NewDownload blocked = newDownload(file + QStringLiteral("/sub"));
        // The blocked request carries a valid placement, so only its folder can make it fail. The
        // count stays at 1, the row from before.
        blocked.playlistPlacement = placed.playlistPlacement;
        QVERIFY(waitTask(repository->createDownload(blocked)).isFailure());
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
        QVERIFY(holder->hasPendingUrl(placed.url));

        // The next request has the same URL and no placement of its own. Were the note still held,
        // that row would take it, so it is cleared to show what a plain download looks like.
        holder->clearForUrls({placed.url}, QStringLiteral("batch_other"));
        const DownloadEntity plain = *waitTask(repository->createDownload(newDownload(f.folder()))).dataOrNull();
        QCOMPARE(plain.playlistId, std::nullopt);
        QCOMPARE(plain.playlistIndex, std::nullopt);
        QCOMPARE(plain.sourceKind, std::nullopt);
    }

    // SQLite puts the primary code in the low eight bits of an extended one. Busy snapshot is 517
    // = 2 * 256 + 5, and 5 is SQLITE_BUSY, so it has to count as transient just like the plain
    // code. Constraint, I/O and corruption errors would only repeat on another run.
    void transientErrors_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("transient");
        QTest::newRow("busy") << SQLITE_BUSY << true;
        QTest::newRow("locked") << SQLITE_LOCKED << true;
        QTest::newRow("cantopen") << SQLITE_CANTOPEN << true;
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << true;
        QTest::newRow("busy recovery") << SQLITE_BUSY_RECOVERY << true;
        QTest::newRow("constraint") << SQLITE_CONSTRAINT_UNIQUE << false;
        QTest::newRow("io error") << SQLITE_IOERR << false;
        QTest::newRow("corrupt") << SQLITE_CORRUPT << false;
    }
    void transientErrors() {
        QFETCH(int, code);
        QFETCH(bool, transient);
        QCOMPARE(isTransientSqliteOpenOrLockError(
                     std::make_exception_ptr(SqliteException(code, QStringLiteral("x")))),
                 transient);
    }

    // Errors that arrive without a SQLite type are judged by their text, either the lock wording
    // or a printed code such as 517. A domain error like `download_not_found` is final although it
    // comes from the database layer, and a null exception pointer is accepted and simply not
    // transient.
    void transientTexts() {
        QVERIFY(isTransientSqliteOpenOrLockError(
            std::make_exception_ptr(PlainException(QStringLiteral("Database is locked")))));
        QVERIFY(isTransientSqliteOpenOrLockError(
            std::make_exception_ptr(PlainException(QStringLiteral("SqliteException(517): x")))));
        QVERIFY(!isTransientSqliteOpenOrLockError(
            std::make_exception_ptr(DatabaseStateError(QStringLiteral("download_not_found")))));
        QVERIFY(!isTransientSqliteOpenOrLockError(nullptr));
    }

    // Covers the three ways a retried step can end: success after some failures, giving up, and an
    // error that is not retried at all. The step is passed as a callable because each run needs a
    // new task; one that has finished cannot be run again.
    void transientRetryWaitsAndGivesUpAfterFiveRuns() {
        RepositoryFixture f;
        auto repository = f.repository();
        int calls = 0;
        const int value = waitTask(
            repository->withTransientSqliteRetry<int>(QStringLiteral("insert download row"), [&calls] {
                return failingTimes(&calls, 2, SQLITE_BUSY);
            }));
        QCOMPARE(value, 7);
        // Two failures mean two waits, the second twice as long as the first, and one warning for
        // each. The third run succeeds and logs nothing.
        QCOMPARE(f.timers->delays, (std::vector<Microseconds>{150ms, 300ms}));
        QCOMPARE(f.warnings.size(), 2);
        QVERIFY(f.warnings[0].startsWith(QStringLiteral("SQLite transient failure during insert download "
                                                        "row; retrying in 150ms (attempt 1/4). Error: ")));
        QVERIFY(f.warnings[1].contains(QStringLiteral("retrying in 300ms (attempt 2/4)")));

        // Counter, warnings and recorded delays are reset together, since the sums below must
        // cover this run only.
        calls = 0;
        f.warnings.clear();
        f.timers->delays.clear();
        const auto error = failureOf(
            repository->withTransientSqliteRetry<int>(QStringLiteral("read created download row"), [&calls] {
                return failingTimes(&calls, 9, SQLITE_LOCKED);
            }));
        QVERIFY(error);
        // Five runs are the first one plus four retries, which is why the warnings say "1/4". The
        // last failure is handed to the caller without a warning or a further wait.
        QCOMPARE(calls, 5);
        QCOMPARE(f.warnings.size(), 4);
        Microseconds waited{0};
        for (const auto d : f.timers->delays)
            waited += d;
        // The four waits add up to 2050 ms. The first two take 150 + 300 = 450 ms, which leaves
        // 1600 ms for the last two. This total is the longest a caller is held up by waiting,
        // apart from the time the runs themselves take.
        QCOMPARE(waited, Microseconds(2050ms));

        calls = 0;
        f.warnings.clear();
        QVERIFY(failureOf(
            repository->withTransientSqliteRetry<int>(QStringLiteral("insert download row"), [&calls] {
                // The message still says "database is locked", yet the step runs only once: for a
                // SQLite exception the code decides and not the text. Retrying a unique violation
                // could not succeed and would only delay the answer.
                return failingTimes(&calls, 9, SQLITE_CONSTRAINT_UNIQUE);
            })));
        QCOMPARE(calls, 1);
        QVERIFY(f.warnings.isEmpty());
    }

    // Another process holds the file while the row is inserted: the insert
    // waits its turn and creates the row once the lock is gone.
    void createWaitsForAFileLockedByAnotherConnection() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("held.db"));
        // The file is opened and read once through the application's own database class, so it is
        // set up before the lock is taken. The path is a parameter and not a capture, which gives
        // the coroutine frame its own copy.
        test::waitTask([](QString file) -> QCoro::Task<> {
            AppDatabase first(file);
            auto call = first.run([](DatabaseSession& s) { return s.rows(QStringLiteral("app_settings")).size(); });
            co_await std::move(call);
        }(path));
        auto holder = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        // In exclusive locking mode SQLite keeps its file locks after a transaction ends, so a
        // rollback alone would not let the other connection in. The lock goes away when the
        // holder's connection is closed.
        holder->select(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));

        DownloadRepositoryDeps deps;
        deps.localDataSource = std::make_shared<DownloadLocalDataSource>(
            std::make_shared<AppDatabase>(path, std::chrono::milliseconds(50)));
        // Real timers are needed because the retry has to happen later in time than the release of
        // the lock.
        deps.timers = std::make_shared<QtTimerSource>();
        QStringList warnings;
        // The first warning is the signal that the insert has really met the lock, and it releases
        // the lock at that moment. The second run then finds the file free, which makes the number
        // of warnings exactly one without depending on how fast the machine is. The check on
        // `holder` keeps a further log line from using the closed connection.
        deps.log = [&](LogLevel, const QString& line) {
            warnings << line;
            if (holder) {
                holder->execute(QStringLiteral("ROLLBACK"));
                holder.reset();
            }
        };
        auto repository = std::make_shared<DownloadRepositoryImpl>(deps);
        const auto created = waitTask(repository->createDownload(newDownload(dir.path())));
        QCOMPARE(outcome(created), QStringLiteral("success"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].startsWith(QStringLiteral(
            "SQLite transient failure during insert download row; retrying in 150ms (attempt 1/4)")));
        // One row proves that the failed first run left nothing behind and that the retry did not
        // insert twice.
        QCOMPARE(waitTask(deps.localDataSource->getAllDownloads()).size(), size_t(1));
    }

    // Each row gives a failure, the state of the network and the expected end. An offline code
    // parks the download even without a probe. A timeout is ambiguous, so it parks only when a
    // probe says the network is down. The `stored` column has the form `code:message`, which later
    // reads split again.
    void failureParksOnlyWhatWaitsForTheNetwork_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");               // -1: none given
        QTest::addColumn<QString>("classification"); // empty: none given
        QTest::addColumn<QString>("network");        // none, down, up
        QTest::addColumn<QString>("expectedStatus");
        QTest::addColumn<QString>("stored");
        const QString direct = QStringLiteral("http://127.0.0.1/clip.mp4");
        const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=abc");
        const int timeout = int(DownloadErrorCode::networkTimeout);
        const int offline = int(DownloadErrorCode::networkOffline);
        QTest::newRow("timeout while down") << "ytdlp" << direct << ""
                                            << "timed out" << timeout << ""
                                            << "down"
                                            << "waitingForNetwork"
                                            << "networkTimeout:timed out";
        QTest::newRow("timeout while up") << "ytdlp" << direct << ""
                                          << "timed out" << timeout << ""
                                          << "up"
                                          << "failed"
                                          << "networkTimeout:timed out";
        QTest::newRow("offline without probe") << "ytdlp" << direct << ""
                                               << "no link" << offline << ""
                                               << "none"
                                               << "waitingForNetwork"
                                               << "networkOffline:no link";
        QTest::newRow("timeout without probe") << "ytdlp" << direct << ""
                                               << "timed out" << timeout << ""
                                               << "none"
                                               << "failed"
                                               << "networkTimeout:timed out";
        // Even a clear offline error with the network down ends as failed for this method, because
        // parking would lead to the request being sent again later.
        QTest::newRow("one-shot post") << "ytdlp_post_once" << direct << ""
                                       << "no link" << offline << ""
                                       << "down"
                                       << "failed"
                                       << "networkOffline:no link";
        // Differs from "timeout while down" only in its URL, yet it must not be parked.
        QTest::newRow("live recording") << "ytdlp" << youtube << ""
                                        << "timed out" << timeout << ""
                                        << "down"
                                        << "failed"
                                        << "networkTimeout:timed out";
        // The message names a private path. For a row under the inbox only the code survives and
        // the text is replaced, so `/home/me/secret.mp4` does not reach the database.
        QTest::newRow("vault inbox") << "ytdlp" << direct << "vault/inbox/r"
                                     << "/home/me/secret.mp4 is gone" << int(DownloadErrorCode::diskFull)
                                     << ""
                                     << "none"
                                     << "failed"
                                     << "diskFull:vault_download_failed";
        // With no code given, the prefix of the message is read as one. It is split off and the
        // space after the colon dropped, so the prefix is not stored twice as in
        // `diskFull:diskFull: no space left`.
        QTest::newRow("stored code read first") << "ytdlp" << direct << ""
                                                << "diskFull: no space left" << -1 << ""
                                                << "none"
                                                << "failed"
                                                << "diskFull:no space left";
        // The classification text alone would point to a 403, but an explicit code has the last
        // word.
        QTest::newRow("code beats classification")
            << "ytdlp" << direct << ""
            << "HTTP Error 403" << int(DownloadErrorCode::serverError) << "HTTP Error 403: Forbidden"
            << "none"
            << "failed"
            << "serverError:HTTP Error 403";
    }
    void failureParksOnlyWhatWaitsForTheNetwork() {
        QFETCH(QString, method);
        QFETCH(QString, url);
        QFETCH(QString, subfolder);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(QString, classification);
        QFETCH(QString, network);
        QFETCH(QString, expectedStatus);
        QFETCH(QString, stored);
        RepositoryFixture f;
        // The value "none" falls through both branches and leaves the probe unset, which is a case
        // of its own and not the same as a probe that answers true.
        if (network == QStringLiteral("down"))
            f.deps.isInternetReachable = unreachable;
        else if (network == QStringLiteral("up"))
            f.deps.isInternetReachable = reachable;
        DownloadInsert extra;
        extra.downloadMethod = method;
        extra.url = url;
        // A subfolder such as `vault/inbox/r` only has to appear in the path; the folder is not
        // created, since the inbox is recognised by its text.
        extra.savePath = subfolder.isEmpty() ? f.folder() : QDir(f.folder()).filePath(subfolder);
        const qint64 id = f.insert(DownloadStatus::downloading, extra);
        // The table's placeholders become nullopt, so that the repository sees "not given" and not
        // an invalid code or an empty text.
        const auto given = code < 0 ? std::nullopt : std::optional(DownloadErrorCode(code));
        const auto classified = classification.isEmpty() ? std::nullopt : std::optional(classification);
        QCOMPARE(outcome(waitTask(f.repository()->failDownload(id, message, given, classified))),
                 QStringLiteral("success"));
        QCOMPARE(status(f, id), expectedStatus);
        QCOMPARE(errorOf(f, id), std::optional(stored));
    }

    // Ranks the two weaker sources of a code. The message carries `diskFull:` and the
    // classification says 403; the classification wins, and the old prefix is removed, so
    // `diskFull:x` is stored as `accessDenied:x`. Together with the table above the order is
    // explicit code, classification, then prefix.
    void classificationMessageDecidesWithoutACode() {
        RepositoryFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        waitTask(f.repository()->failDownload(id, QStringLiteral("diskFull:x"), std::nullopt,
                                              QStringLiteral("HTTP Error 403: Forbidden")));
        QCOMPARE(errorOf(f, id), std::optional(QStringLiteral("accessDenied:x")));
    }

    // A probe that stays silent must not hold the failure back for ever. After eight seconds the
    // network is taken as reachable, so a timeout ends as failed and is not parked.
    void aProbeWithoutAnswerCountsAsReachable() {
        RepositoryFixture f;
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto release = std::make_shared<FlightSignal>();
        f.deps.timers = timers;
        f.deps.isInternetReachable = [release] { return silentProbe(release); };
        const qint64 id = f.insert(DownloadStatus::downloading);
        bool done = false;
        // The call runs detached because the test itself has to move the clock while the call is
        // waiting. Everything the coroutine uses comes in as a parameter: captures would live in
        // the temporary lambda object, which is gone by the time the coroutine resumes.
        detach(
            [](std::shared_ptr<DownloadRepositoryImpl> repository, qint64 row,
               bool* finished) -> QCoro::Task<> {
                co_await repository->failDownload(row, QStringLiteral("timed out"),
                                                  DownloadErrorCode::networkTimeout);
                *finished = true;
            }(f.repository(), id, &done),
            this);
        // The deadline has to be registered before the clock moves. Advancing earlier would spend
        // the time before the timer existed, and the eight seconds would then start too late.
        QTRY_COMPARE(timers->pendingCount(), size_t(1));
        // Pins the limit on both sides: nothing at 7999 ms, finished at 8000 ms.
        timers->advance(7999ms);
        QVERIFY(!done);
        timers->advance(1ms);
        QTRY_VERIFY(done);
        QCOMPARE(status(f, id), QStringLiteral("failed"));
        // The signal given to the probe fires only after the status was checked, so the result
        // above comes from the deadline and not from a late answer.
        Q_EMIT release->done();
    }

    // The user pauses while the probe is running. The probe then reports the network as down,
    // which would normally park the row. The row must stay paused without an error text, so the
    // state read before the wait cannot be trusted for the write after it. The call still reports
    // success, as there is nothing left to do.
    void aPauseDuringTheProbeWins() {
        RepositoryFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        f.deps.timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        f.deps.isInternetReachable = [local = f.local, id] { return pauseThenAnswer(local, id); };
        QCOMPARE(outcome(waitTask(f.repository()->failDownload(id, QStringLiteral("timed out"),
                                                               DownloadErrorCode::networkTimeout))),
                 QStringLiteral("success"));
        QCOMPARE(status(f, id), QStringLiteral("paused"));
        QCOMPARE(errorOf(f, id), std::nullopt);
    }

    // A completion can arrive after the row has left the downloading state. For a cancelled row it
    // turns into cleanup of the output, the kept request and the browser credentials; for a queued
    // row it changes nothing; only the running row becomes completed. All three report success, so
    // a late completion is not an error for the caller.
    void completionOfACancelledRowRemovesItsFreshOutput() {
        RepositoryFixture f;
        auto recorder = std::make_shared<RecordingCollaborators>();
        f.deps.directRequestVault = recorder;
        auto secrets = std::make_shared<MemorySecrets>();
        f.deps.sessionCookieVault =
            std::make_shared<browser::BrowserSessionCookieVault>(secrets, std::make_shared<ManualClock>());
        auto repository = f.repository();
        DownloadInsert extra;
        extra.browserIntentId = QStringLiteral("intent_0123456789abcdef01234567");
        QVERIFY(waitTask(f.deps.sessionCookieVault->write(*extra.browserIntentId, std::nullopt, {},
                                                          {{QStringLiteral("authorization"), QStringLiteral("Bearer t")}})));
        const qint64 cancelled = f.insert(DownloadStatus::cancelled, extra);
        const QString output = QDir(f.folder()).filePath(QStringLiteral("fresh.mp4"));
        // Touched after the row was inserted, so the file counts as output of this download and
        // may be removed.
        touch(output);
        QCOMPARE(
            outcome(waitTask(repository->completeDownload(cancelled, 5, 5, QStringLiteral("fresh.mp4")))),
            QStringLiteral("success"));
        QVERIFY(!QFileInfo::exists(output));
        QCOMPARE(status(f, cancelled), QStringLiteral("cancelled"));
        QCOMPARE(recorder->removedRequests, QList<qint64>{cancelled});
        // Checked twice on purpose: the vault no longer returns the credentials, and the secret
        // storage beneath it no longer has the key either.
        QCOMPARE(waitTask(f.deps.sessionCookieVault->readCredentials(*extra.browserIntentId)), std::nullopt);
        QVERIFY(!secrets->values.contains(browser::BrowserSessionCookieVault::keyPrefix + *extra.browserIntentId));

        const qint64 queued = f.insert(DownloadStatus::queued);
        QCOMPARE(outcome(waitTask(repository->completeDownload(queued, 5, 5))), QStringLiteral("success"));
        QCOMPARE(status(f, queued), QStringLiteral("queued"));

        const qint64 running = f.insert(DownloadStatus::downloading);
        QCOMPARE(outcome(waitTask(repository->completeDownload(running, 5, 5, QStringLiteral("done.mp4")))),
                 QStringLiteral("success"));
        QCOMPARE(status(f, running), QStringLiteral("completed"));
        QCOMPARE(f.row(running).text(QStringLiteral("filename")), QStringLiteral("done.mp4"));
    }

    // Deleting needs both conditions: the file must not be older than the row, and it must lie
    // inside the save directory. Each half of the test breaks one of them and expects the file to
    // stay and exactly one warning, which names the download by id and leaves the path out.
    void cancelledOutputCleanupKeepsWhatIsNotItsOwn() {
        RepositoryFixture f;
        auto repository = f.repository();
        const qint64 id = f.insert(DownloadStatus::cancelled);
        const DownloadEntity row = *waitTask(repository->getDownloadById(id)).dataOrNull();
        const QString older = QDir(f.folder()).filePath(QStringLiteral("older.mp4"));
        // Five seconds before the row was created, so this download cannot have written the file.
        touch(older, toLocalDateTime(row.createdAt - 5s));
        waitTask(repository->deleteCancelledOperationOutput(row, older));
        QVERIFY(QFileInfo::exists(older));
        QCOMPARE(
            f.warnings,
            QStringList{
                QStringLiteral("Preserved pre-existing output while finalizing cancellation for download %1.")
                    .arg(id)});

        f.warnings.clear();
        const QString outside = QDir(f.dir.path()).filePath(QStringLiteral("outside.mp4"));
        touch(outside);
        // The path starts with the save directory as text but leads out of it through `..`. The
        // file itself is new, so only the comparison of the resolved location protects it here.
        waitTask(repository->deleteCancelledOperationOutput(
            row, QDir(f.folder()).filePath(QStringLiteral("../outside.mp4"))));
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(
            f.warnings,
            QStringList{QStringLiteral("Refused to remove cancelled output outside its save directory: #%1")
                            .arg(id)});
    }

    // For this method a completion is accepted only once the file has been checked. `missing.jpg`
    // was never written, so the completion turns into a failure: the caller gets the error and the
    // row becomes failed with the same text. The file name is stored all the same, so the row
    // still tells which file was expected.
    void galleryCompletionChecksTheFileFirst() {
        RepositoryFixture f;
        f.deps.fileIntegrityService =
            integrityChecks(std::nullopt);
        DownloadInsert extra;
        extra.downloadMethod = QStringLiteral("gallerydl");
        const qint64 id = f.insert(DownloadStatus::downloading, extra);
        const auto result =
            waitTask(f.repository()->completeDownload(id, 10, 10, QStringLiteral("missing.jpg")));
        QCOMPARE(outcome(result), QStringLiteral("pathNotFound:File does not exist"));
        QCOMPARE(status(f, id), QStringLiteral("failed"));
        QCOMPARE(errorOf(f, id), std::optional(QStringLiteral("pathNotFound:File does not exist")));
        QCOMPARE(f.row(id).text(QStringLiteral("filename")), QStringLiteral("missing.jpg"));
    }

    // Moving to downloading depends on the current state: a row cancelled in the meantime must not
    // be revived, while a queued one may start. A failure written through this route gets the same
    // `code:message` form as elsewhere, with `unknown` when no code can be found in "boom".
    void statusWritesGuardTheStart() {
        RepositoryFixture f;
        auto repository = f.repository();
        const qint64 cancelled = f.insert(DownloadStatus::cancelled);
        QCOMPARE(outcome(waitTask(repository->updateDownloadStatus(cancelled, DownloadStatus::downloading))),
                 QStringLiteral("The download changed state before it could start."));
        QCOMPARE(status(f, cancelled), QStringLiteral("cancelled"));
        const qint64 queued = f.insert(DownloadStatus::queued);
        QCOMPARE(outcome(waitTask(repository->updateDownloadStatus(queued, DownloadStatus::downloading))),
                 QStringLiteral("success"));
        QCOMPARE(status(f, queued), QStringLiteral("downloading"));
        QCOMPARE(outcome(waitTask(repository->updateDownloadStatus(queued, DownloadStatus::failed,
                                                                   QStringLiteral("boom")))),
                 QStringLiteral("success"));
        QCOMPARE(errorOf(f, queued), std::optional(QStringLiteral("unknown:boom")));
    }

    // The answer tells whether the download is now paused. Running and already paused rows give
    // true, so repeating the call does no harm. A completion that came first gives false and is
    // kept. A queued row is neither and raises an error.
    void pauseCommitRespectsACompletion() {
        RepositoryFixture f;
        auto repository = f.repository();
        const qint64 running = f.insert(DownloadStatus::downloading);
        const qint64 completed = f.insert(DownloadStatus::completed);
        const qint64 paused = f.insert(DownloadStatus::paused);
        const qint64 queued = f.insert(DownloadStatus::queued);
        QVERIFY(waitTask(repository->commitPauseUnlessCompleted(running)));
        QCOMPARE(status(f, running), QStringLiteral("paused"));
        QVERIFY(!waitTask(repository->commitPauseUnlessCompleted(completed)));
        QCOMPARE(status(f, completed), QStringLiteral("completed"));
        QVERIFY(waitTask(repository->commitPauseUnlessCompleted(paused)));
        const auto error = failureOf(repository->commitPauseUnlessCompleted(queued));
        QCOMPARE(appError(error)->message(), QStringLiteral("This download can no longer be paused."));
    }

    void fieldUpdatesAndTheirGuards() {
        RepositoryFixture f;
        auto recorder = std::make_shared<RecordingCollaborators>();
        auto repository = f.repository();
        const qint64 owned = f.insert(DownloadStatus::queued);
        // Marks the row as owned by the daemon, so a priority change has to reach the daemon as
        // well as the row.
        waitTask(f.local->prepareDaemonOwnership(QStringLiteral("cmd"), owned));
        QCOMPARE(outcome(waitTask(repository->updatePriority(owned, 1))),
                 QStringLiteral("The download daemon service is unavailable"));
        f.deps.daemonOwnership = recorder;
        // A new repository is requested because the one above was built without a daemon
        // collaborator. The daemon uses its own scale: priority 1 is passed on as 90, while the
        // row keeps the 1.
        QCOMPARE(outcome(waitTask(f.repository()->updatePriority(owned, 1))), QStringLiteral("success"));
        QCOMPARE(recorder->priorities, (QList<std::pair<qint64, int>>{{owned, 90}}));
        QCOMPARE(f.row(owned).integer(QStringLiteral("priority")), 1);

        DownloadInsert vault;
        vault.savePath = QDir(f.folder()).filePath(QStringLiteral("vault/inbox/r"));
        const qint64 vaulted = f.insert(DownloadStatus::queued, vault);
        // The vault rule applies to setting a recurrence, not to removing one: a rule text is
        // refused for the inbox path, but nullopt is accepted, so a schedule can be cleared. Id
        // 999 does not exist and has to be reported, where a bare UPDATE would silently match no
        // row.
        QCOMPARE(outcome(waitTask(repository->updateRecurrenceRuleJson(vaulted, QStringLiteral("{}")))),
                 QStringLiteral("vault_recurring_schedule_unsupported"));
        QCOMPARE(outcome(waitTask(repository->updateRecurrenceRuleJson(vaulted, std::nullopt))),
                 QStringLiteral("success"));
        QCOMPARE(outcome(waitTask(repository->updateRecurrenceRuleJson(999, QStringLiteral("{}")))),
                 QStringLiteral("Download not found"));
        QCOMPARE(outcome(waitTask(repository->updateLocation(999, QStringLiteral("a"), f.folder()))),
                 QStringLiteral("Download not found"));
        QCOMPARE(
            outcome(waitTask(repository->updateLocation(owned, QStringLiteral("moved.mp4"), f.folder()))),
            QStringLiteral("success"));
        QCOMPARE(f.row(owned).text(QStringLiteral("filename")), QStringLiteral("moved.mp4"));
    }

    // Hiding affects the list and not the row: a hidden download can still be read by its id. The
    // lookups also differ in how they report nothing found: an unknown id is a failure, but an
    // unknown browser intent is a success holding an empty optional, hence the double check below.
    void readsAndVisibility() {
        RepositoryFixture f;
        auto repository = f.repository();
        const qint64 shown = f.insert();
        const qint64 hidden = f.insert();
        waitTask(f.local->hideDownloadFromHistory(hidden, false));
        QCOMPARE(outcome(waitTask(repository->getDownloadById(hidden))), QStringLiteral("success"));
        QCOMPARE(outcome(waitTask(repository->getDownloadById(4242))), QStringLiteral("Download not found"));
        const auto all = *waitTask(repository->getAllDownloads()).dataOrNull();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, shown);
        const auto none = waitTask(repository->getDownloadByBrowserIntentId(QStringLiteral("intent_none")));
        QVERIFY(none.isSuccess() && !*none.dataOrNull());
        QCOMPARE(*waitTask(repository->isDaemonOwned(shown)).dataOrNull(), false);
    }

    // Walks through the life of user playlists in one database, so later counts build on earlier
    // steps. Titles are trimmed before they are judged, which is why three spaces count as empty
    // and "  Road trip " is stored without its margins.
    void userPlaylists() {
        RepositoryFixture f;
        auto repository = f.repository();
        QCOMPARE(outcome(waitTask(repository->createUserPlaylist(QStringLiteral("   ")))),
                 QStringLiteral("Playlist title cannot be empty"));
        const UserPlaylistAddition created =
            *waitTask(repository->createUserPlaylist(QStringLiteral("  Road trip "))).dataOrNull();
        QCOMPARE(created.title, QStringLiteral("Road trip"));
        QCOMPARE(created.addedCount, 0);
        // The id is `user_` followed by a random UUID. The prefix separates these playlists from
        // source playlists, and renaming below refuses `yt_PL1` on that ground.
        QVERIFY(
            QRegularExpression(
                QStringLiteral("^user_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                .match(created.playlistId)
                .hasMatch());

        const qint64 a = f.insert(), b = f.insert(), c = f.insert();
        QCOMPARE(outcome(waitTask(repository->addToUserPlaylist({}, created.playlistId))),
                 QStringLiteral("addToUserPlaylist called with no downloadIds"));
        // `b` goes in first and alone, so the next call meets a member that is already there.
        QCOMPARE(waitTask(repository->addToUserPlaylist({b}, created.playlistId)).dataOrNull()->addedCount,
                 1);
        const auto added =
            *waitTask(repository->addToUserPlaylist({a, b, c}, created.playlistId, QStringLiteral("Ignored")))
                 .dataOrNull();
        // Three ids were passed but only `a` and `c` are new, so the count is 2. For an existing
        // playlist the title argument is ignored and the stored title returned.
        QCOMPARE(added, (UserPlaylistAddition{2, created.playlistId, QStringLiteral("Road trip")}));
        QCOMPARE(outcome(waitTask(repository->addToUserPlaylist({a}, QStringLiteral("user_gone")))),
                 QStringLiteral("Playlist user_gone no longer exists"));
        QCOMPARE(outcome(waitTask(repository->addToUserPlaylist({a}))),
                 QStringLiteral("New playlist requires a non-empty title"));
        const auto fresh =
            *waitTask(repository->addToUserPlaylist({a, c}, std::nullopt, QStringLiteral(" New ")))
                 .dataOrNull();
        QCOMPARE(fresh.addedCount, 2);
        QCOMPARE(fresh.title, QStringLiteral("New"));

        const auto renamed =
            waitTask(repository->renameUserPlaylist(QStringLiteral("yt_PL1"), QStringLiteral("x")));
        QCOMPARE(outcome(renamed), QStringLiteral("Expected user playlist id, got yt_PL1"));
        const auto gone =
            waitTask(repository->renameUserPlaylist(QStringLiteral("user_gone"), QStringLiteral("x")));
        QCOMPARE(outcome(gone), QStringLiteral("Playlist user_gone no longer exists"));
        // The message is meant for people; the field and its `notFound` code let a caller
        // recognise the case without comparing text.
        QCOMPARE(appError(gone.exceptionOrNull())->errors(),
                 std::optional(ValidationErrors{{QStringLiteral("playlist"), QStringLiteral("notFound")}}));
        // An empty order leaves nothing to write, so it succeeds even for a playlist that does not
        // exist. Removing `a` twice and deleting an unknown playlist succeed in the same way: the
        // wanted state already holds.
        QCOMPARE(outcome(waitTask(repository->reorderUserPlaylist({}, QStringLiteral("user_gone")))),
                 QStringLiteral("success"));

        QCOMPARE(outcome(waitTask(repository->removeFromUserPlaylist(a, created.playlistId))),
                 QStringLiteral("success"));
        QCOMPARE(outcome(waitTask(repository->removeFromUserPlaylist(a, created.playlistId))),
                 QStringLiteral("success"));
        const auto members = *waitTask(repository->getUserPlaylistMemberships()).dataOrNull();
        QList<std::pair<qint64, qint64>> positions;
        // The second playlist also holds `a` and `c`, so its rows have to be filtered out before
        // positions are compared.
        for (const auto& m : members)
            if (m.playlistId == created.playlistId)
                positions << std::pair(m.downloadId, m.position);
        // After `a` is gone the positions run from 0 without a gap: `b`, added first, has 0 and
        // `c` has 1.
        QCOMPARE(positions, (QList<std::pair<qint64, qint64>>{{b, 0}, {c, 1}}));
        QCOMPARE(waitTask(repository->getUserPlaylists()).dataOrNull()->size(), 2);
        QCOMPARE(outcome(waitTask(repository->deleteUserPlaylist(QStringLiteral("user_never")))),
                 QStringLiteral("success"));
    }

    void sharedSteps() {
        const QString first = uuidV4();
        // 32 hex digits and 4 dashes make 36 characters. Index 14 opens the third group and holds
        // the UUID version, 4; index 19 opens the fourth and holds the variant, one of 8, 9, a or
        // b.
        QCOMPARE(first.size(), 36);
        QCOMPARE(first.at(14), QLatin1Char('4'));
        QVERIFY(QStringLiteral("89ab").contains(first.at(19)));
        QVERIFY(first != uuidV4());
        // Blank text falls back to a default, so a download that ran out of retries does not end
        // with an empty explanation. Other text is used after trimming.
        QCOMPARE(retryBudgetExhaustedMessage(QStringLiteral("   ")),
                 QStringLiteral("Maximum retry attempts reached"));
        QCOMPARE(retryBudgetExhaustedMessage(QStringLiteral(" Out of tries ")),
                 QStringLiteral("Out of tries"));
        // The file name must not survive in the stored text, the same rule as for the inbox row in
        // the failure table.
        QVERIFY(!storedDownloadFailure(true, DownloadErrorCode::diskFull, QStringLiteral("/home/me/film.mp4"))
                     .contains(QStringLiteral("film")));
        // The phrase is found inside a longer message and in any letter case, so engine prefixes
        // do not matter. A timeout says nothing about whether the download exists and must not be
        // read as its absence.
        QVERIFY(isMissingNativeDownload(
            std::make_exception_ptr(PlainException(QStringLiteral("Engine: Download NOT found")))));
        QVERIFY(!isMissingNativeDownload(std::make_exception_ptr(PlainException(QStringLiteral("timeout")))));
    }

    // Starting work and installing an update exclude each other through the gate. The first call
    // runs the action and returns its lease; once an install lease is held, the next call is
    // turned away with a translated message and a marker that callers can test for.
    void workAdmissionHoldsWorkWhileClosed() {
        RepositoryFixture f;
        auto gate = std::make_shared<ProcessWorkAdmissionGate>();
        f.deps.workAdmissionGate = gate;
        f.deps.tr = [](const QString& key) {
            return key == QStringLiteral("downloads.startHeldForUpdate") ? QStringLiteral("Held") : key;
        };
        auto repository = f.repository();
        int runs = 0;
        const auto action = [&runs]() -> QCoro::Task<Result<Unit>> {
            ++runs;
            co_return Result<Unit>::success(Unit{});
        };
        QCOMPARE(outcome(waitTask(repository->runWithWorkAdmission(action))), QStringLiteral("success"));
        // A lease left over from finished work would keep the gate occupied, so the count has to
        // be back at zero before the install is tried.
        QCOMPARE(gate->workLeaseCount(), 0);
        // The lease is kept in a named variable because it has to last through the next call; as a
        // temporary it would end with this statement.
        const AdmissionLease install = gate->tryAcquireInstall();
        QVERIFY(install);
        const auto held = waitTask(repository->runWithWorkAdmission(action, 5));
        QCOMPARE(outcome(held), QStringLiteral("Held"));
        QVERIFY(AppExceptionX::isHeldForUpdate(held.exceptionOrNull()));
        // Still 1: the refused action was not even started, so holding work back has no side
        // effects of its own.
        QCOMPARE(runs, 1);
    }
};

// The class with Q_OBJECT lives in a source file, so the generated moc code is included below it,
// where the full class definition is already visible.
KORVEL_TEST_CLASS(DownloadRepositoryTest);
#include "tst_download_repository.moc"
