/*
 * Checks how panic reports that the engine left on disk are parsed, found, delivered and deleted.
 * A file's text becomes an EnginePanicReport through fromJson, and recoverPending passes the
 * reports to a sender whose answer decides whether the file goes or stays. The answer helper plays
 * that sender for the folder test, and backendSender supplies the one that posts to /crashes.
 */
#include "backend_fixture.h"
#include "core/network/network_exceptions.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// A free coroutine, so its arguments live in its own frame; a coroutine lambda would read its
// captures from a closure that may be gone by then. It notes the message even when it refuses, and
// seen has to outlive the task.
QCoro::Task<bool> answer(bool delivered, QStringList* seen, EnginePanicReport report)
{
    seen->append(report.message);
    co_return delivered;
}
} // namespace

class EnginePanicRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releaseTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("version and build") << u"korvel@2.4.1+77"_s << u"2.4.1"_s << u"77"_s;
        QTest::newRow("version only") << u"korvel@2.4.1"_s << u"2.4.1"_s << QString();
        QTest::newRow("ends at the at sign") << u"korvel@"_s << QString() << QString();
        QTest::newRow("no at sign") << u"korvel"_s << QString() << QString();
    }

    void releaseTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, version);
        QFETCH(QString, build);
        const auto parsed = parseEnginePanicRelease(tag);
        // A tag that gives no result and one that gives an empty version both compare as an empty
        // string here.
        QCOMPARE(parsed ? parsed->first : QString(), version);
        QCOMPARE(parsed && parsed->second ? *parsed->second : QString(), build);
    }

    void reportsParse()
    {
        const auto report = EnginePanicReport::fromJson(
            uR"({"message":"index out of range","release":"korvel@2.4.1+77","timestamp":"2024-05-01T10:00:00Z","x":1})"_s);
        QCOMPARE(report.message, u"index out of range"_s);
        QCOMPARE(report.backtrace, u"The engine left no backtrace"_s);
        QCOMPARE(report.appVersion, std::optional<QString>(u"2.4.1"_s));
        QVERIFY(report.timestamp);
        const Json metadata = Json::parse(report.metadata.toStdString());
        // metadata is JSON text with the fields of the file under panic, so a key the parser does
        // not know, such as x, survives.
        QVERIFY(metadata["recovered_from_disk"] == Json(true));
        QVERIFY(metadata["panic"]["x"] == Json(1));
        // A timestamp that does not parse costs just the timestamp, while a missing object or an
        // empty message throws.
        QVERIFY(!EnginePanicReport::fromJson(uR"({"message":"m","timestamp":"later"})"_s).timestamp);
        QVERIFY_THROWS_EXCEPTION(TextFormatException, EnginePanicReport::fromJson(u"[1]"_s));
        QVERIFY_THROWS_EXCEPTION(TextFormatException, EnginePanicReport::fromJson(uR"({"message":""})"_s));
    }

    void panicFolderFollowsTheBrand()
    {
        // The brand is added to the path unless the last folder already matches it, ignoring case:
        // Korvel matches korvel, apps does not.
        QCOMPARE(EnginePanicRecoveryService::resolvePanicDirectory(u"/data/Korvel"_s, u"korvel"_s),
                 u"/data/Korvel/engine_panics"_s);
        QCOMPARE(EnginePanicRecoveryService::resolvePanicDirectory(u"/data/apps"_s, u"korvel"_s),
                 u"/data/apps/korvel/engine_panics"_s);
    }

    void recoveryDeliversInOrderAndKeepsWhatFails()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"panics"_s);
        QCOMPARE(waitTask(EnginePanicRecoveryService::recoverPending(folder, {})), 0);
        // Written b before a, so the order first, second in seen shows sorting by file name.
        writeFile(folder + u"/b.json"_s, R"({"message":"second"})");
        writeFile(folder + u"/a.json"_s, R"({"message":"first"})");
        writeFile(folder + u"/c.json"_s, R"({"message":""})");
        writeFile(folder + u"/notes.txt"_s, "not a report");
        writeFile(dir.filePath(u"outside.json"_s), R"({"message":"planted"})");
        QVERIFY(QFile::link(dir.filePath(u"outside.json"_s), folder + u"/d.json"_s));
        QStringList seen;
        const int delivered = waitTask(EnginePanicRecoveryService::recoverPending(
            folder, [&seen](EnginePanicReport report) { return answer(true, &seen, std::move(report)); }));
        // a and b are delivered and deleted. c has an empty message and stays, d is a link and is
        // passed over, and notes.txt is not a .json file.
        QCOMPARE(delivered, 2);
        QCOMPARE(seen, (QStringList{u"first"_s, u"second"_s}));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name),
                 (QStringList{u"c.json"_s, u"d.json"_s, u"notes.txt"_s}));
        QVERIFY(QFile::exists(dir.filePath(u"outside.json"_s)));

        writeFile(folder + u"/e.json"_s, R"({"message":"refused"})");
        QCOMPARE(waitTask(EnginePanicRecoveryService::recoverPending(
                     folder, [&seen](EnginePanicReport report) { return answer(false, &seen, std::move(report)); })),
                 0);
        QVERIFY(QFile::exists(folder + u"/e.json"_s));
        // Of c.json, d.json and e.json, two are counted as discarded; the link's target outside
        // the folder survives, as does notes.txt.
        QCOMPARE(EnginePanicRecoveryService::discardPending(folder), 2);
        QVERIFY(QFile::exists(folder + u"/notes.txt"_s));
        QVERIFY(QFile::exists(dir.filePath(u"outside.json"_s)));
    }

    void backendSenderPostsACriticalEngineCrash()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/crashes", Json{{"id", "c1"}});
        auto send = EnginePanicRecoveryService::backendSender(f.service());
        QVERIFY(waitTask(send(EnginePanicReport::fromJson(uR"({"message":"boom","release":"korvel@2.4.1"})"_s))));
        const Json body = f.backend.requests("/crashes").at(0).body;
        QVERIFY(body["kind"] == Json("engine_panic"));
        // Critical although the message is a plain boom; the version comes from the part of the
        // tag after the at sign.
        QVERIFY(body["severity"] == Json("critical"));
        QVERIFY(body["app_version"] == Json("2.4.1"));
    }
};

KORVEL_TEST_CLASS(EnginePanicRecoveryTest);
#include "tst_engine_panic_recovery.moc"
