#include "core/errors/app_exception.h"
#include "core/utils/url/uri.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/companion_inbox_routes.h"
#include "features/browser/data/direct_file_downloads.h"
#include "features/browser/data/direct_file_materializer.h"
#include "features/browser/inbox_folder_fixture.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString fileHandoff = u"File-0001_abc"_s;

// The downloads as a direct file meets them: rows kept in memory, the save
// folder a real one, so unique names are checked against real files.
class MemoryDirectDownloads final : public DirectFileDownloads {
public:
    QTemporaryDir saves;
    QList<DirectFileRow> rows;
    QList<qint64> started;
    QList<qint64> failed;
    bool autoStarts = true;
    bool startFails = false;
    std::optional<AppException> folderError;

    QCoro::Task<QString> saveFolderFor(QString platform, std::optional<DirectMediaType> mediaType) override {
        if (folderError)
            throw *folderError;
        const QString folder = saves.path() + u'/' + platform + u'/' +
                               (mediaType ? QString::number(int(*mediaType)) : u"Browser Downloads"_s);
        QDir().mkpath(folder);
        co_return folder;
    }
    QString titleFor(std::optional<DirectMediaType>, QString platform, QString title) const override {
        return title.isEmpty() ? platform + u" download"_s : title;
    }
    QCoro::Task<Result<qint64>> create(DirectFileRow row) override {
        rows << row;
        co_return Result<qint64>::success(rows.size());
    }
    QCoro::Task<bool> remove(qint64 id) override {
        rows[id - 1].url.clear();
        co_return true;
    }
    bool autoStart() const override { return autoStarts; }
    QCoro::Task<Result<std::monostate>> start(qint64 id) override {
        if (startFails)
            co_return Result<std::monostate>::failure(AppException::download(u"no slot"_s));
        started << id;
        co_return Result<std::monostate>::success({});
    }
    QCoro::Task<> fail(qint64 id, std::exception_ptr) override {
        failed << id;
        co_return;
    }

    QList<DirectFileRow> liveRows() const {
        QList<DirectFileRow> live;
        for (const DirectFileRow& row : rows)
            if (!row.url.isEmpty())
                live << row;
        return live;
    }
};

struct CompanionHandoffs : InboxFolder {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<BrowserDirectRequestVault> vault = std::make_shared<BrowserDirectRequestVault>(secrets, clock);
    std::shared_ptr<MemoryDirectDownloads> downloads = std::make_shared<MemoryDirectDownloads>();
    std::shared_ptr<DownloadInboxHandler> handler = std::make_shared<DownloadInboxHandler>(
        support.path(), u"[korvel-dl]"_s, 7, clock,
        std::make_shared<CompanionInboxRoutes>(
            std::make_shared<DirectFileMaterializer>(downloads, vault, clock, u"[korvel-dl]"_s)));

    QByteArray hand(const QByteArray& request, const QString& id = fileHandoff) {
        if (!write(id + u".json"_s, request))
            return "unwritten";
        waitTask(handler->handle(Uri::parse(u"korvel://download?id="_s + id)));
        return has(id + u".claimed"_s) ? QByteArray("claim left") : bytesOf(id + u".ack.json"_s);
    }
    std::optional<BrowserDirectRequestContext> contextOf(qint64 id, const QString& url) {
        return waitTask(vault->read(id, url));
    }
};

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
        QDir().mkpath(companion.downloads->saves.path() + u"/unknown/3"_s);
        QFile taken(companion.downloads->saves.path() + u"/unknown/3/clip.MP4"_s);
        QVERIFY(taken.open(QIODevice::WriteOnly));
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
        QCOMPARE(companion.downloads->started, QList<qint64>{1});
        const auto context = companion.contextOf(1, row.url);
        QVERIFY(context);
        QCOMPARE(context->cookies, std::optional<QString>(u"s=1"_s));
        QCOMPARE(context->method, u"GET"_s);
        QVERIFY(!companion.has(fileHandoff + u".claimed"_s));
    }

    // A file without anything to send again needs no vault entry, and waits
    // for the queue when downloads do not start on their own.
    void plainFileWaitsForTheQueue() {
        CompanionHandoffs companion;
        companion.downloads->autoStarts = false;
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
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("user information") << QByteArray("{\"kind\":\"file\",\"url\":\"https://u:p@cdn.example/a.mp4\"}")
                                          << QByteArray("materialization_not_queued");
        QTest::newRow("fragment") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4#t\"}")
                                  << QByteArray("materialization_not_queued");
        QTest::newRow("ftp") << QByteArray("{\"kind\":\"file\",\"url\":\"ftp://cdn.example/a.mp4\"}")
                             << QByteArray("materialization_not_queued");
        QTest::newRow("blank page") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"pageUrl\":\"about:blank\"}")
                                    << QByteArray("materialization_not_queued");
        QTest::newRow("title not text") << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"title\":3}")
                                        << QByteArray("materialization_not_queued");
        QTest::newRow("cookies beside headers")
            << QByteArray("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"sensitiveHeaders\":{\"Authorization\":\"Bearer x\"}, \"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\"cdn.example\"}]}")
            << QByteArray("materialization_not_queued");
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
        companion.secrets->failWrites = true;
        const QByteArray answer = companion.hand("{\"kind\":\"file\",\"url\":\"https://cdn.example/a.mp4\",\"headers\":{\"Referer\":\"https://x.example/\"}}");
        QCOMPARE(answer, fileAck("rejected", "materialization_not_queued"));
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
        QCOMPARE(answer, fileAck("accepted", "queue_created"));
        QVERIFY(companion.downloads->rows.first().oneShotPost);
        QCOMPARE(companion.downloads->failed, QList<qint64>{1});
        const auto context = companion.contextOf(1, u"https://cdn.example/a.mp4"_s);
        QVERIFY(context && context->isOneShotPost());
    }

    // Roads this build does not take answer why, never silence.
    void untakenRoadsAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("envelope") << QByteArray("{\"v\":2,\"intent\":{}}") << QByteArray("materialization_failed");
        QTest::newRow("flat") << QByteArray("{\"url\":\"https://a.example/\"}") << QByteArray("materialization_not_queued");
    }
    void untakenRoadsAreRefused() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, code);
        CompanionHandoffs companion;
        const QByteArray answer = companion.hand(request);
        QCOMPARE(answer, fileAck("rejected", code.constData()));
        QVERIFY(companion.downloads->rows.isEmpty());
    }
};

KORVEL_TEST_CLASS(CompanionInboxRoutesTest);
#include "tst_companion_inbox_routes.moc"
