/*
 * Checks how the home screen's intake turns a followed upload's address into the id of its
 * download row. A row already in the database is answered at once; otherwise the intake asks the
 * road's controller for a start and then looks at the table repeatedly, pausing between looks,
 * until the row appears or the looks run out. The start goes to FakeRoad, which stores no row, so
 * the tests insert it themselves through storeRow(). Pauses run on a manual timer source, so a
 * test decides when time moves.
 */
#include "../../url_intake/presentation/home_road_fixture.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/home/presentation/home_following_intake.h"
#include "support/test_registry.h"

#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::test;

namespace {
const QString kFollowedUpload = QStringLiteral("https://www.youtube.com/watch?v=followed1");
}

// The home screen's intake of followed uploads over the intake road's fakes
// and a real database file, where the intake looks for the new row.
class HomeFollowingIntakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row, giving each its own road, database file and intake.
    // The timer source is not renewed, so its clock carries on from one test to the next.
    void init()
    {
        m_road = std::make_unique<FakeRoad>();
        // This is the one address the fake road has media for, which is what makes other addresses
        // fail.
        m_road->media.insert(kFollowedUpload, media(kFollowedUpload, {quality(QStringLiteral("1080p"))}));
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_shared<AppDatabase>(QDir(m_dir->path()).filePath(QStringLiteral("korvel.db")));
        m_intake = std::make_unique<HomeFollowingIntake>(m_road->controller, std::make_shared<DownloadLocalDataSource>(m_db), m_timers);
    }
    void cleanup()
    {
        // The intake goes first because it holds the controller and a share of the database. The
        // database goes before the directory, so that its file is let go before it is deleted.
        m_intake.reset();
        m_road.reset();
        m_db.reset();
        m_dir.reset();
    }

    void anExistingRowIsAnsweredAtOnce()
    {
        const qint64 id = storeRow(kFollowedUpload);
        QCOMPARE(waitTask(m_intake->admitFollowingDownload(kFollowedUpload)), std::optional(id));
        QVERIFY(m_road->starts.isEmpty());
    }

    void anAdmittedStartFindsItsRowWhenItIsStored_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("stored");
        QTest::newRow("by hand, stored 300 ms later") << false << true;
        QTest::newRow("unattended, stored 300 ms later") << true << true;
        QTest::newRow("by hand, never stored") << false << false;
    }
    void anAdmittedStartFindsItsRowWhenItIsStored()
    {
        QFETCH(bool, automatic);
        QFETCH(bool, stored);
        // The outer optional tells whether the task has finished, the inner one what it answered;
        // a finished task without a row holds an inner nullopt.
        std::optional<std::optional<qint64>> answer;
        QCoro::Task<std::optional<qint64>> admitting =
            automatic ? m_intake->admitFollowingDownloadAutomatically(kFollowedUpload, autoDownloadConfig())
                      : m_intake->admitFollowingDownload(kFollowedUpload);
        // The lambda is kept in a variable because its coroutine reaches the captures through the
        // closure, which must outlive each suspension.
        auto runningBody = [&]() -> QCoro::Task<> { answer = co_await std::move(admitting); };
        auto running = runningBody();
        QTRY_COMPARE(m_road->starts.size(), 1);
        if (automatic) {
            QCOMPARE(m_road->starts.first().savePath, QStringLiteral("/tmp/following"));
            // An unattended admission must leave the address field as it was.
            QCOMPARE(m_road->controller->urlText(), QString());
        }
        // Each look at the table waits for its pause, which moves on only
        // once the start's outcome is in: until then the one timer waiting
        // is the admission's far longer limit.
        const auto pausingBetweenLooks = [&] {
            const auto due = m_timers->untilNextDue();
            return m_timers->pendingCount() == 1 && due && *due <= HomeFollowingIntake::kRowLookPause;
        };
        std::optional<qint64> id;
        // Two passes more than the intake has looks, so an intake that does not give up ends in a
        // failed check below and not in an endless loop.
        for (int look = 0; look < HomeFollowingIntake::kRowLooks + 2 && !answer; ++look) {
            QTRY_VERIFY(answer || pausingBetweenLooks());
            // Three steps of 100 ms have passed by now, so the row appears at 300 ms and a later
            // look has to find it.
            if (look == 3 && stored)
                id = storeRow(kFollowedUpload);
            m_timers->advance(std::chrono::milliseconds(100));
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, stored ? id : std::nullopt);
        QCOMPARE(m_intake->waitingAdmissions(), 0);
    }

    void aRefusedStartGivesNothing()
    {
        // Not among the road's media, so the start is refused for want of anything to download.
        const QString missing = QStringLiteral("https://www.youtube.com/watch?v=gone");
        QCOMPARE(waitTask(m_intake->admitFollowingDownload(missing)), std::nullopt);
        QCOMPARE(m_intake->waitingAdmissions(), 0);
        SubscriptionAutoDownloadConfig invalid = autoDownloadConfig();
        // The address is valid this time, so the relative folder is what gets the admission
        // refused.
        invalid.destinationPath = QStringLiteral("relative");
        QCOMPARE(waitTask(m_intake->admitFollowingDownloadAutomatically(kFollowedUpload, invalid)), std::nullopt);
        QVERIFY(m_road->starts.isEmpty());
    }

private:
    static SubscriptionAutoDownloadConfig autoDownloadConfig()
    {
        SubscriptionAutoDownloadConfig config;
        config.presetId = defaultBuiltinPreset().id;
        config.preset = defaultBuiltinPreset().toJson();
        config.destinationPath = QStringLiteral("/tmp/following");
        return config;
    }

    // Writes the row directly, in place of the download code that would store it, and returns its
    // id.
    qint64 storeRow(const QString& url)
    {
        // The lambda captures nothing and takes its values as parameters, which the coroutine
        // copies into its frame; the temporary closure is gone before the task ends.
        return waitTask([](std::shared_ptr<AppDatabase> db, QString address) -> QCoro::Task<qint64> {
            auto inserting = db->run([address](DatabaseSession& s) {
                s.connection().execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, title) "
                                                      "VALUES (?1, 'a.mp4', '/tmp', 'downloading', 'A')"),
                                       {address});
                // Read in the same piece of work as the insert, so the highest id is the new
                // row's.
                return s.connection().scalar(QStringLiteral("SELECT MAX(id) FROM downloads")).toInt();
            });
            co_return co_await std::move(inserting);
        }(m_db, url));
    }

    // Declared first so that it is destroyed last, after the database and the intake.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::unique_ptr<FakeRoad> m_road;
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<HomeFollowingIntake> m_intake;
};

KORVEL_TEST_CLASS(HomeFollowingIntakeTest);
#include "tst_home_following_intake.moc"
