/*
 * Drives file requests from the browser companion through the inbox route and checks both the
 * acknowledgement and what it left behind. The tests each build a CompanionHandoffs, pass JSON to
 * hand() and compare the returned bytes with fileAck(). They then look at the fixture's download
 * rows, its started and failed lists and its secret store, so an answer that promises one thing
 * while the queue does another is caught. Switches such as autoStarts, folderError, failWrites and
 * startFails have to be set before hand(), because that call does the whole routing.
 */
#include "features/browser/companion_handoffs_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The result is compared byte for byte, so member order and the lack of spaces are part of the
// expectation. The id is fixed and has to match the handoff the fixture writes. Status and code go
// in unescaped, which works because the callers pass plain lower-case words.
QByteArray fileAck(const char* status, const char* code) {
    return QByteArray("{\"v\":1,\"id\":\"File-0001_abc\",\"status\":\"") + status + "\",\"code\":\"" + code + "\"}";
}

} // namespace

class CompanionInboxRoutesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The row takes the file's address, a unique safe name and the page it
    // came from; the browser's cookies go only where the file is fetched.
    void directFileBecomesOneRow() {
        CompanionHandoffs companion;
        // A file already lying in the target folder forces the unique-name step: clip.MP4 is
        // taken, so the row must become clip (1).MP4, with the extension's case kept. If the route
        // chose another folder there would be no collision, and the name check would fail.
        QDir().mkpath(companion.downloads->saves.path() + u"/unknown/3"_s);
        QFile taken(companion.downloads->saves.path() + u"/unknown/3/clip.MP4"_s);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        // The address has a space on both sides, which the row must not keep. Of the two cookies
        // only the one for .example covers cdn.example; the one for other.test must be left out,
        // so the stored header is s=1 and not s=1; other=2.
        const QByteArray request = "{\"kind\":\"file\",\"url\":\" https://cdn.example/v/clip.MP4 \", \"pageUrl\":\"https://www.example.org/watch\",\"title\":\"My clip\",\"headers\":{\"Referer\":\"https://www.example.org/\"}, \"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\".example\"},{\"name\":\"other\",\"value\":\"2\",\"domain\":\"other.test\"}]}";
        const QByteArray answer = companion.hand(request);
        QCOMPARE(answer, fileAck("accepted", "queue_created"));
        QCOMPARE(companion.downloads->rows.size(), 1);
        const DirectFileRow& row = companion.downloads->rows.first();
        QCOMPARE(row.url, u"https://cdn.example/v/clip.MP4"_s);
        QCOMPARE(row.filename, u"clip (1).MP4"_s);
        QCOMPARE(row.savePath, companion.downloads->saves.path() + u"/unknown/3"_s);
        QCOMPARE(row.sourceUrl, u"https://www.example.org/watch"_s);
        QCOMPARE(row.title, u"My clip"_s);
        QVERIFY(!row.oneShotPost);
        // The first row gets id 1, and the same id is the key under which its request context is
        // looked up next.
        QCOMPARE(companion.downloads->started, QList<qint64>{1});
        const auto context = companion.contextOf(1, row.url);
        QVERIFY(context);
        QCOMPARE(context->cookies, std::optional<QString>(u"s=1"_s));
        QCOMPARE(context->method, u"GET"_s);
        // The claim file is gone once the answer is out, so the same handoff cannot be picked up a
        // second time.
        QVERIFY(!companion.has(fileHandoff + u".claimed"_s));
    }

    // A file without anything to send again needs no vault entry, and waits
    // for the queue when downloads do not start on their own.
    void plainFileWaitsForTheQueue() {
        CompanionHandoffs companion;
        // With this off the row is still created and accepted, but nothing may appear in the
        // started list.
        companion.downloads->autoStarts = false;
        // The given name "report" has no extension, so the last part of the address wins and the
        // row is called data.bin. That name has no known media type either, which is why the save
        // path ends in the general Browser Downloads folder.
        const QByteArray answer = companion.hand("{\"kind\":\"file\",\"url\":\"https://cdn.example/data.bin\",\"filename\":\"report\"}");
        QCOMPARE(answer, fileAck("accepted", "queue_created"));
        QCOMPARE(companion.downloads->rows.first().filename, u"data.bin"_s);
        QVERIFY(companion.downloads->rows.first().savePath.endsWith(u"/Browser Downloads"_s));
        QVERIFY(companion.downloads->started.isEmpty());
        QVERIFY(companion.secrets->values.isEmpty());
    }

    // Every refusal comes before the row exists, and only the codes the
    // companion can act on pass through.
    void refusedFiles_data() {
        // Each row spoils one thing in a request that would otherwise be accepted, so a row that
        // starts to pass points at the one check that was lost. They all share the general code,
        // since none of these faults has a code of its own for the companion.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("user information") << QByteArray("{\"kind\":\"file\",\"url\":\"https://u:p@cdn.example/a.mp4\"}")
                                          << QByteArray("materialization_not_queued");
        QTest::newRow("fragment") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4#t\"}")
                                  << QByteArray("materialization_not_queued");
        QTest::newRow("ftp") << QByteArray("{\"kind\":\"file\",\"url\":\"ftp://cdn.example/a.mp4\"}")
                             << QByteArray("materialization_not_queued");
        // The file address is fine here; the page address alone is enough to refuse the request.
        QTest::newRow("blank page") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"pageUrl\":\"about:blank\"}")
                                    << QByteArray("materialization_not_queued");
        QTest::newRow("title not text") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"title\":3}")
                                        << QByteArray("materialization_not_queued");
        // A cookie list and credential headers are two competing sources for the session, so
        // sending both is refused instead of one silently winning.
        QTest::newRow("cookies beside headers")
            << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"sensitiveHeaders\":{\"Authorization\":\"Bearer x\"}, \"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\"cdn.example\"}]}")
            << QByteArray("materialization_not_queued");
        // Only a POST may be sent again with a body, so a GET that carries one is refused.
        QTest::newRow("GET to replay") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\", \"sensitiveRequest\":{\"method\":\"GET\",\"bodyBase64\":\"YQ==\"}}")
                                       << QByteArray("materialization_not_queued");
    }
    void refusedFiles() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, code);
        CompanionHandoffs companion;
        const QByteArray answer = companion.hand(request);
        QCOMPARE(answer, fileAck("rejected", code.constData()));
        QVERIFY(companion.downloads->rows.isEmpty());
    }

    void unconfirmedLibraryRootPassesItsCode() {
        CompanionHandoffs companion;
        // The code travels as the exception's details, not in its message. It is passed on as it
        // is, where the refusals above end in the general materialization_not_queued.
        companion.downloads->folderError = AppException::download(u"Confirm the Library Root in Dunvale before downloading"_s,
                                                                  {}, Json("library_root_confirmation_required"));
        const QByteArray answer = companion.hand("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\"}");
        QCOMPARE(answer, fileAck("rejected", "library_root_confirmation_required"));
        QVERIFY(companion.downloads->rows.isEmpty());
    }

    // A row whose request could not be kept would download without the
    // browser's session: it goes again before anyone hears of it.
    void rowWithoutItsContextIsTakenBack() {
        CompanionHandoffs companion;
        // The Referer header below gives the route something to keep; without it nothing would be
        // written to the vault and this failure would never be reached.
        companion.secrets->failWrites = true;
        const QByteArray answer = companion.hand("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"headers\":{\"Referer\":\"https://x.example/\"}}");
        QCOMPARE(answer, fileAck("rejected", "materialization_not_queued"));
        // The fixture's rows still count a row that was taken back, while liveRows() does not. One
        // row but no live one proves that it was created first and then withdrawn.
        QCOMPARE(companion.downloads->rows.size(), 1);
        QVERIFY(companion.downloads->liveRows().isEmpty());
        QVERIFY(companion.downloads->started.isEmpty());
    }

    // The POST body is handed out once; a row that could not start with it
    // is failed, and the request stays accepted.
    void oneShotPostThatCannotStartIsFailed() {
        CompanionHandoffs companion;
        companion.downloads->startFails = true;
        const QByteArray answer = companion.hand("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\", \"sensitiveRequest\":{\"method\":\"POST\",\"bodyBase64\":\"YT1i\"}}");
        // The row exists by the time the start fails, so the companion still hears "accepted"; the
        // failure is shown on the row instead.
        QCOMPARE(answer, fileAck("accepted", "queue_created"));
        QVERIFY(companion.downloads->rows.first().oneShotPost);
        QCOMPARE(companion.downloads->failed, QList<qint64>{1});
        // The context can still be looked up after the failed start, and it is still marked as a
        // one-shot POST.
        const auto context = companion.contextOf(1, u"https://cdn.example/a.mp4"_s);
        QVERIFY(context && context->isOneShotPost());
    }
};

// The class uses Q_OBJECT inside a source file, so its moc output has to be included below, after
// the class is complete; without that its meta-object code would be missing at link time.
KORVEL_TEST_CLASS(CompanionInboxRoutesTest);
#include "tst_companion_inbox_routes.moc"
