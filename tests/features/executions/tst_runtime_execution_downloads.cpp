/*
 * Runs an execution's cancel, pause and resume commands through the application's provider
 * container over the fixture's database, and checks both the answer and the row's status. The
 * container gets the test's own database, clock, preferences and folder, and the other providers
 * stay as the application defines them. Several tests end by checking that the downloads list was
 * not built, since the commands must work without it. The last test builds the list and checks
 * that it follows the same commands.
 */
#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/wiring/execution_engine_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "playlist_store/execution_tables_fixture.h"
#include "support/own_temporary_folder.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

// An execution's commands on its downloads, through the application's
// providers over a real database, with no downloads list built.
class RuntimeExecutionDownloadsTest : public QObject {
    Q_OBJECT

    ExecutionTablesFixture f;
    MemoryStore m_preferences = makeMemoryStore();
    std::unique_ptr<ProviderContainer> m_container;
    std::shared_ptr<ExecutionDownloads> m_downloads;
    QStringList m_shownErrors;

    // Reads the table directly, so the check does not depend on any provider's cached view.
    QString status(qint64 id)
    {
        return f.scalar(QStringLiteral("SELECT status FROM downloads WHERE id = ?"), {id}).toText();
    }

private Q_SLOTS:
    void init()
    {
        // The overrides below copy the fixture's database and clock pointers, so the fixture has
        // to be open first.
        f.open();
        std::vector<ProviderOverride> overrides;
        overrides.push_back(databaseProvider.overrideWithShared(f.db));
        overrides.push_back(clockProvider.overrideWithShared(std::static_pointer_cast<Clock>(f.clock)));
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(m_preferences.store));
        overrides.push_back(firstLaunchFolderProvider.overrideWithValue(ownTemporaryFolder()));
        m_container = std::make_unique<ProviderContainer>(std::move(overrides));
        m_downloads = runtimeExecutionDownloads(*m_container);
        m_shownErrors.clear();
        // Errors are collected by their text key, which lets a test compare them without depending
        // on translated wording.
        connect(&m_container->read(downloadQueueListProvider), &PublishedDownloadList::errorShown, this,
                [this](const UserText& text) { m_shownErrors << text.key; });
    }
    void cleanup()
    {
        // The commands object was made from the container, so it is released first, and the
        // database closes after everything that uses it.
        m_downloads.reset();
        m_container->dispose();
        m_container.reset();
        f.close();
    }

    void aCancelReachesTheRow()
    {
        const qint64 queued = f.download(QStringLiteral("queued"));
        QVERIFY(waitTask(m_downloads->cancel(queued)));
        QCOMPARE(status(queued), QStringLiteral("cancelled"));
        // A row already finished has nothing left to cancel.
        const qint64 completed = f.download(QStringLiteral("completed"));
        // The answer is true although nothing was cancelled: it means that the download no longer
        // needs stopping, and the finished row keeps its status.
        QVERIFY(waitTask(m_downloads->cancel(completed)));
        QCOMPARE(status(completed), QStringLiteral("completed"));
        QVERIFY(!m_container->exists(downloadsNotifierProvider));
    }

    // True means that the download is not running, whether it was paused, finished or gone. False
    // means that it could not be paused, and the user is shown one error that tells a failed pause
    // from a row being merged.
    void aPauseAnswersWhatTheRowBecame_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("shownError");
        QTest::newRow("already paused") << "paused" << true << "";
        QTest::newRow("finished") << "completed" << true << "";
        QTest::newRow("gone") << "" << true << "";
        // No engine runs the row, so nothing could pause it.
        QTest::newRow("downloading without a run") << "downloading" << false << "downloads.pauseFailed";
        QTest::newRow("being merged") << "merging" << false << "downloads.pauseProcessing";
    }
    void aPauseAnswersWhatTheRowBecame()
    {
        QFETCH(QString, status);
        QFETCH(bool, answer);
        QFETCH(QString, shownError);
        // The empty status stands for a missing row: 999 is an id for which nothing was inserted.
        const qint64 id = status.isEmpty() ? 999 : f.download(status);
        QCOMPARE(waitTask(m_downloads->pause(id)), std::optional<bool>(answer));
        // The fetched column hides the helper of the same name, so the helper is called through
        // this. The status must be unchanged in each case.
        if (!status.isEmpty())
            QCOMPARE(this->status(id), status);
        QCOMPARE(m_shownErrors, shownError.isEmpty() ? QStringList{} : QStringList{shownError});
        QVERIFY(!m_container->exists(downloadsNotifierProvider));
    }

    // Resuming goes to the container's resumption, which needs no downloads
    // list: a paused row starts again, one that cannot resume is refused, and
    // the list is never built.
    void aResumeWorksBeforeTheDownloadsListIsBuilt()
    {
        const qint64 paused = f.download(QStringLiteral("paused"));
        QCOMPARE(waitTask(m_downloads->resume(paused)), std::optional<bool>(true));
        // The row may change only after the resume has answered, so the check is repeated while
        // events are processed.
        QTRY_VERIFY(status(paused) != QStringLiteral("paused"));
        const qint64 completed = f.download(QStringLiteral("completed"));
        // A refusal is an optional that holds false, not an empty one, and the finished row is
        // left alone.
        QCOMPARE(waitTask(m_downloads->resume(completed)), std::optional<bool>(false));
        QCOMPARE(status(completed), QStringLiteral("completed"));
        // A deferred live row that is gone has nothing to start.
        QVERIFY(!waitTask(m_downloads->resumeDeferredLive(999)));
        QVERIFY(!m_container->exists(downloadsNotifierProvider));
    }

    // The downloads list learns of each change from its own watch of the
    // table, and is the one that resumes a row.
    void theDownloadsListFollowsAndResumes()
    {
        const qint64 queued = f.download(QStringLiteral("queued"));
        const qint64 paused = f.download(QStringLiteral("paused"));
        const std::shared_ptr<DownloadsNotifier> list = m_container->readShared(downloadsNotifierProvider);
        // The list has to finish its first read before the commands are sent; until then a lookup
        // finds no rows and gives the fallback.
        QTRY_VERIFY(list->storedListRead());
        // Looks the row up again on every call, so repeated checks see the list's latest state. An
        // id that is not listed reads as pending.
        const auto listed = [&list](qint64 id) {
            for (qsizetype i = 0; i < list->state().downloads.size(); ++i)
                if (list->state().downloads.at(i).id == id)
                    return list->state().downloads.at(i).status;
            return DownloadStatus::pending;
        };
        QVERIFY(waitTask(m_downloads->cancel(queued)));
        // The cancel goes to the table and the list hears of it afterwards, so its status is
        // polled and not compared at once.
        QTRY_VERIFY(listed(queued) == DownloadStatus::cancelled);
        QCOMPARE(waitTask(m_downloads->resume(paused)), std::optional<bool>(true));
        QTRY_VERIFY(listed(paused) != DownloadStatus::paused);
    }
};

KORVEL_TEST_CLASS(RuntimeExecutionDownloadsTest);
#include "tst_runtime_execution_downloads.moc"
