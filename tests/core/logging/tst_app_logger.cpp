/*
 * Checks a logger by letting it write real files into a temporary folder and reading them back,
 * and checks the line formatter directly, without a file. A hand-set clock fixes the timestamps
 * and the dated file name, so whole lines can be compared as text. The tests share one folder,
 * which is emptied and recreated before each of them, and build their own loggers.
 */
#include "core/logging/app_logger.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

#include <atomic>
#include <thread>

using namespace korvel;

namespace {

// A missing file and an empty one both give an empty list, so a test can ask before anything was
// written. The empty string that split() leaves after the final newline is dropped too.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // The time is set after a close and a second open, because flushing the written byte would
    // move the modification time back to the present. setFileTime() needs an open file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class AppLoggerTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::shared_ptr<test::ManualClock> m_clock;
    // The clock is kept in m_clock so that a test can work out file ages from the time the logger
    // sees.
    std::unique_ptr<AppLogger> makeLogger()
    {
        m_clock = std::make_shared<test::ManualClock>(fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))));
        const QString root = m_dir.path();
        return std::make_unique<AppLogger>(QStringLiteral("korvel"), [root] { return root; }, m_clock);
    }

private Q_SLOTS:
    void init() { QVERIFY(QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path())); }

    void writesOnlyWarningsAndAbove()
    {
        auto logger = makeLogger();
        logger->debug(QStringLiteral("debug"));
        logger->info(QStringLiteral("info"));
        QVERIFY(fileLines(logger->currentFilePath()).isEmpty());
        logger->warning(QStringLiteral("careful"));
        const QStringList lines = fileLines(logger->currentFilePath());
        QCOMPARE(logger->currentFilePath(), m_dir.filePath(QStringLiteral("logs/korvel_2026-03-04.log")));
        // One event takes three lines: top border, message, bottom border. The corner and 119
        // dashes make a border 120 characters wide, not counting the timestamp.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("[2026-03-04 10:20:30] ┌") + QString(119, QChar(0x2500)));
        QCOMPARE(lines[1], QStringLiteral("[2026-03-04 10:20:30] │ \u26A0\uFE0F careful"));
        QCOMPARE(lines[2], QStringLiteral("[2026-03-04 10:20:30] └") + QString(119, QChar(0x2500)));
    }

    void errorBlockHasErrorAndFrames()
    {
        // The ten lines are the top border, two error lines, a separator, three frames, a
        // separator, the message and the bottom border. Five trace entries go in: the blank one
        // does not shift b() from number 2, and c() is cut off, as the separator follows b()
        // directly.
        const QStringList lines = LogFormatter::format(LogLevel::error, QStringLiteral("failed"),
                                                       LogError(QStringLiteral("line one\nline two")),
                                                       StackTrace{"#0 main.cpp:1", "", "#1 a()", "#2 b()", "#3 c()"});
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[1], QStringLiteral("│ line one"));
        QCOMPARE(lines[2], QStringLiteral("│ line two"));
        QVERIFY(lines[3].startsWith(QStringLiteral("├┄")));
        QCOMPARE(lines[4], QStringLiteral("│ #0   main.cpp:1"));
        QCOMPARE(lines[6], QStringLiteral("│ #2   b()"));
        QVERIFY(lines[7].startsWith(QStringLiteral("├┄")));
        QCOMPARE(lines[8], QStringLiteral("│ \u26D4 failed"));
        QCOMPARE(LogFormatter::format(LogLevel::fatal, "x", std::nullopt, std::nullopt)[1],
                 QStringLiteral("│ \U0001F47E x"));
    }

    // A c parameter goes only when its value has exactly 43 characters, so the rows with 42 and 44
    // come back unchanged. What remains must still be a valid query: "?c=T&b=1" becomes "?b=1",
    // "?a=1&c=T" becomes "?a=1", and a lone "?c=T" loses its question mark as well.
    void cleansLines_data()
    {
        const QString token43(43, QLatin1Char('A'));
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour") << "\x1B[38;5;12mhello\x1B[0m" << "hello";
        QTest::newRow("token then param") << "https://x.test/v?c=" + token43 + "&b=1" << "https://x.test/v?b=1";
        QTest::newRow("token alone") << "https://x.test/v?c=" + token43 << "https://x.test/v";
        QTest::newRow("token last") << "https://x.test/v?a=1&c=" + token43 << "https://x.test/v?a=1";
        QTest::newRow("42 chars") << "https://x.test/v?c=" + token43.left(42) + "&b=1"
                                  << "https://x.test/v?c=" + token43.left(42) + "&b=1";
        QTest::newRow("44 chars") << "https://x.test/v?c=" + token43 + "A&b=1" << "https://x.test/v?c=" + token43 + "A&b=1";
        QTest::newRow("two tokens") << "u?c=" + token43 + "&c=" + token43 + "&z=2" << "u?z=2";
    }
    void cleansLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(LogFormatter::cleanLine(line), expected);
    }

    void cleansOldLogs()
    {
        // The logger is made first because touch() creates files but no folders.
        auto logger = makeLogger();
        const QString logs = m_dir.filePath(QStringLiteral("logs"));
        const QDateTime now = toLocalDateTime(m_clock->now());
        // A file aged 7 days and 23 hours survives and one aged exactly 8 days goes, which puts
        // the limit between them. The .txt file shows that age alone is not enough.
        touch(logs + "/recent.log", now.addDays(-7).addSecs(-23 * 3600));
        touch(logs + "/old.log", now.addDays(-8));
        touch(logs + "/old.txt", now.addDays(-30));
        QCoro::waitFor(logger->cleanOldLogs());
        QVERIFY(QFile::exists(logs + "/recent.log"));
        QVERIFY(!QFile::exists(logs + "/old.log"));
        QVERIFY(QFile::exists(logs + "/old.txt"));
    }

    void recentLogsAreTheScrubbedTail()
    {
        auto logger = makeLogger();
        QFile file(logger->currentFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 500; ++i)
            file.write(QStringLiteral("line %1 secret\n").arg(i).toUtf8());
        file.close();
        const QString tail = QCoro::waitFor(logger->getRecentLogs([](const QString& t) {
            return QString(t).replace(QStringLiteral("secret"), QStringLiteral("***"));
        }));
        const QStringList lines = tail.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 200);
        QCOMPARE(lines.first(), QStringLiteral("line 300 ***"));
        QCOMPARE(lines.last(), QStringLiteral("line 499 ***"));
    }

    void noSupportFolderMeansNoFile()
    {
        // The provider's exception has to stay inside the logger, or it would end the test instead
        // of just dropping the event.
        AppLogger logger(QStringLiteral("korvel"), [] () -> QString { throw std::runtime_error("no folder"); },
                         std::make_shared<test::ManualClock>());
        logger.error(QStringLiteral("dropped"));
        QVERIFY(logger.currentFilePath().isEmpty());
        QCOMPARE(QCoro::waitFor(logger.getRecentLogs([](const QString& t) { return t; })), QString());
    }

    void eventsBeforeConfigurationAreKept()
    {
        // With an empty provider there is no folder yet, so "early" can reach the file only
        // through configure(). Two blocks of three lines put the messages at indexes 1 and 4, the
        // held one first.
        AppLogger logger(QStringLiteral("korvel"), {}, std::make_shared<test::ManualClock>());
        logger.warning(QStringLiteral("early"));
        const QString root = m_dir.path();
        logger.configure(QStringLiteral("korvel"), [root] { return root; }, std::make_shared<test::ManualClock>());
        logger.warning(QStringLiteral("late"));
        const QStringList lines = fileLines(logger.currentFilePath());
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[1].endsWith(QStringLiteral("early")));
        QVERIFY(lines[4].endsWith(QStringLiteral("late")));
    }

    // Writers on several threads while the file becomes known: no event is
    // lost or torn, whether it was held in memory or written straight away.
    void writersOnSeveralThreadsKeepEveryBlockWhole()
    {
        constexpr int kThreads = 4;
        constexpr int kEvents = 100;
        AppLogger logger(QStringLiteral("korvel"), {}, std::make_shared<test::ManualClock>());
        std::atomic<int> written = 0;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&logger, &written, t] {
                for (int i = 0; i < kEvents; ++i) {
                    logger.warning(QStringLiteral("writer %1 event %2").arg(t).arg(i));
                    ++written;
                }
            });
        }
        // Waits until at least 100 of the 400 events are logged, so that configure() finds some
        // already held while the writers may still be adding more.
        QTRY_VERIFY(written.load() >= kThreads * kEvents / 4);
        const QString root = m_dir.path();
        logger.configure(QStringLiteral("korvel"), [root] { return root; }, std::make_shared<test::ManualClock>());
        for (auto& writer : writers)
            writer.join();

        const QStringList lines = fileLines(logger.currentFilePath());
        QCOMPARE(lines.size(), kThreads * kEvents * 3);
        // The 1200 lines form 400 blocks. Equal messages would collapse in the set, so 400
        // distinct ones mean that none is missing or doubled.
        QSet<QString> seen;
        for (int i = 0; i < lines.size(); i += 3) {
            QVERIFY(lines[i].contains(QStringLiteral("┌")));
            QVERIFY(lines[i + 2].contains(QStringLiteral("└")));
            const QString message = lines[i + 1].section(QStringLiteral("\uFE0F "), 1);
            QVERIFY2(message.startsWith(QStringLiteral("writer ")), qPrintable(lines[i + 1]));
            seen.insert(message);
        }
        QCOMPARE(seen.size(), kThreads * kEvents);
    }
};

KORVEL_TEST_CLASS(AppLoggerTest);
#include "tst_app_logger.moc"
