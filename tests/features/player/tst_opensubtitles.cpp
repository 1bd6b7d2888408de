/*
 * Checks the subtitle client against a fake service on this machine: the requests it sends, how it
 * reads answers, and how each kind of failure reaches the caller. A method sets the fake's
 * answers, makes a client with service(), waits for the call, and then compares the result or the
 * requests the fake recorded. Failures pass through thrownBy, which turns an exception into a kind
 * and a text that a table row can hold. Time limits run on manual timers, so they pass only when a
 * method advances them. Parsing, text decoding and the stored key are checked without any request.
 */
#include "core/config/brand_config.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/player/data/opensubtitles_service.h"
#include "features/player/data/opensubtitles_transfer.h"
#include "opensubtitles_fake_service.h"
#include "support/app_log_capture.h"
#include "support/manual_clock.h"
#include "core/services/secret_storage/credential_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// Lets the list be a column of the searchAnswers table, whose values QTest stores by meta-type.
Q_DECLARE_METATYPE(QList<korvel::SubtitleResult>)

namespace {

// What a failed call threw: its kind and its text.
struct Thrown {
    // One of timeout, service, json, type, other, or none for a call that succeeded. The message
    // stays empty for timeout and none.
    QString kind;
    QString message;
};

// Runs the task to its end and drops its result. The first matching handler wins, so
// std::exception has to come last, and the timeout comes before the service error so that it keeps
// its own kind in any case.
template <class T> Thrown thrownBy(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const OpenSubtitlesTimeout&) {
        return {u"timeout"_s, {}};
    } catch (const OpenSubtitlesError& error) {
        return {u"service"_s, error.message()};
    } catch (const JsonInputRefused& error) {
        return {u"json"_s, QString::fromUtf8(error.what())};
    } catch (const JsonFieldTypeError& error) {
        return {u"type"_s, error.message()};
    } catch (const std::exception& error) {
        return {u"other"_s, QString::fromUtf8(error.what())};
    }
    return {u"none"_s, {}};
}

// Secrets in memory that keep the values of their verified writes.
class VerifiedWrites final : public CredentialStore {
public:
    QMap<QString, QString> values;
    // Holds values of successful writeVerified calls in order. Plain writes are left out, which
    // lets a method tell the two apart.
    QStringList verified;
    // Makes writeVerified fail; read, write and remove go on working.
    bool fails = false;

    // An absent key gives nullopt, while a stored empty text is returned as it is. The reader of
    // the API key has to cope with both.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        // Nothing is awaited here, so this statement is what makes the body a coroutine; without
        // it the function would have to return a task itself.
        co_return;
    }
    QCoro::Task<> writeVerified(QString key, QString value) override
    {
        // Thrown before anything is stored, so a failed write leaves both the values and the
        // record as they were. The exception reaches whoever awaits the task.
        if (fails)
            throw std::runtime_error("keyring locked");
        verified.append(value);
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
};

} // namespace

class TstOpenSubtitles : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_client;
    // Shared by all methods and rows, and never turned back: what one row advances stays advanced
    // for the next. Checks must therefore count from the start of their own request.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());

    // Points the client at the fake instead of the public service. The brand enters only through
    // the user agent; the key is a fixed text that the request checks look for.
    OpenSubtitlesService service(FakeSubtitleService& endpoint, const BrandConfig& brand = BrandConfig::current())
    {
        return OpenSubtitlesService(u"secret-key"_s, m_client, m_timers,
                                    {endpoint.host(), openSubtitlesUserAgent(brand)});
    }

private Q_SLOTS:
    void theSearchAsksWithTheKeyAndTheBrandsUserAgent()
    {
        FakeSubtitleService endpoint;
        endpoint.search.body = R"({"data":[{"attributes":{"language":"ru","download_count":1200,
            "files":[{"file_id":77,"file_name":"Trip.ru.srt"}]}}]})";
        // The client is a temporary. It lives until the end of the full expression, and waitTask
        // finishes the search within that expression.
        const auto hits = waitTask(service(endpoint, BrandConfig::resolve(Brand::murello))
                                       .searchSubtitles(u"Trip & Back 100%"_s, u"ru"_s));
        QCOMPARE(hits, (QList<SubtitleResult>{{77, u"ru"_s, u"Trip.ru.srt"_s, 1200}}));
        const auto seen = endpoint.requests();
        QCOMPARE(seen.size(), size_t(1));
        // Space, ampersand and percent sign become %20, %26 and %25. A bare ampersand would start
        // a new parameter, and a bare percent sign would read as the start of an escape.
        QCOMPARE(seen[0].query, std::string("?query=Trip%20%26%20Back%20100%25&languages=ru&type=movie"));
        QCOMPARE(seen[0].apiKey, std::string("secret-key"));
        QCOMPARE(seen[0].userAgent, std::string("Murello v1.0"));
        QCOMPARE(seen[0].contentType, std::string("application/json"));
        QCOMPARE(openSubtitlesUserAgent(BrandConfig::resolve(Brand::korvel)), u"Korvel v1.0"_s);
    }

    void theLinkIsAskedForByFileIdAndTheFileFetchedWithoutTheKey()
    {
        FakeSubtitleService endpoint;
        const OpenSubtitlesService client = service(endpoint);
        const QString link = waitTask(client.getDownloadLink(123));
        QCOMPARE(link, endpoint.fileLink());
        QCOMPARE(waitTask(client.downloadSubtitleContent(link)), u"1\n00:00:00,000 --> 00:00:40,000\nHello\n"_s);
        const auto seen = endpoint.requests();
        QCOMPARE(seen.size(), size_t(2));
        QCOMPARE(seen[0].method, std::string("POST"));
        QCOMPARE(seen[0].body, std::string(R"({"file_id":123})"));
        QCOMPARE(seen[0].apiKey, std::string("secret-key"));
        // The link request carries the key but the file request does not, as the link comes from
        // an answer and may lead to another host. The brand's user agent is left out there too.
        QCOMPARE(seen[1].apiKey, std::string());
        QCOMPARE(seen[1].userAgent.find("v1.0"), std::string::npos);
    }

    void searchAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<SubtitleResult>>("expected");
        QTest::newRow("empty data") << QByteArray(R"({"data":[]})") << QList<SubtitleResult>();
        // An answer without "data" counts as no hits, the same as an empty list.
        QTest::newRow("no data") << QByteArray(R"({"total_count":0})") << QList<SubtitleResult>();
        // Of five entries the first and the last remain. The others lack attributes, have no
        // files, or have a file without an id, and none of them makes the whole answer fail.
        QTest::newRow("unusable entries are skipped, the rest keep their order")
            << QByteArray(R"({"data":[
                 {"attributes":{"language":"en","files":[{"file_id":1,"file_name":"a.srt"}]}},
                 {"id":"no attributes"},
                 {"attributes":{"language":"en","files":[]}},
                 {"attributes":{"language":"en","files":[{"file_name":"no id.srt"}]}},
                 {"attributes":{"language":"de","files":[{"file_id":2,"file_name":"b.srt"}]}}]})")
            << QList<SubtitleResult>{{1, u"en"_s, u"a.srt"_s, std::nullopt}, {2, u"de"_s, u"b.srt"_s, std::nullopt}};
        // Only the file id is required. searchAnswers passes pt-BR as the searched language, so
        // that is what the hit without a language gets.
        QTest::newRow("fallbacks: the searched language, \"subtitle\", no count")
            << QByteArray(R"({"data":[{"attributes":{"files":[{"file_id":9}]}}]})")
            << QList<SubtitleResult>{{9, u"pt-BR"_s, u"subtitle"_s, std::nullopt}};
    }
    void searchAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<SubtitleResult>, expected);
        QCOMPARE(OpenSubtitlesService::parseSearchAnswer(body, u"pt-BR"_s), expected);
    }

    void answersOfTheWrongShapeAreRefused_data()
    {
        // A missing field is skipped or filled in, but a field of the wrong type refuses the whole
        // answer: the text "7" is not read as a number, and 1.5 is not rounded.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("data no list") << QByteArray(R"({"data":{}})");
        QTest::newRow("file_id a text") << QByteArray(R"({"data":[{"attributes":{"files":[{"file_id":"7"}]}}]})");
        QTest::newRow("language a number")
            << QByteArray(R"({"data":[{"attributes":{"language":5,"files":[{"file_id":7}]}}]})");
        QTest::newRow("file_name a list")
            << QByteArray(R"({"data":[{"attributes":{"files":[{"file_id":7,"file_name":[]}]}}]})");
        QTest::newRow("download_count a real")
            << QByteArray(R"({"data":[{"attributes":{"download_count":1.5,"files":[{"file_id":7}]}}]})");
    }
    void answersOfTheWrongShapeAreRefused()
    {
        QFETCH(QByteArray, body);
        // Rows fail in different ways, as broken JSON or as a wrong field type, so only the common
        // base class is asked for.
        QVERIFY_THROWS_EXCEPTION(std::exception, OpenSubtitlesService::parseSearchAnswer(body, u"en"_s));
    }

    // One failing answer of each call and what the caller is told.
    void failingAnswers_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        // An empty text means that the wording is not compared, only the kind. The JSON and type
        // rows use this.
        QTest::addColumn<QString>("message");
        QTest::newRow("search 401") << u"search"_s << 401 << QByteArray(R"({"message":"bad key"})") << u"service"_s
                                    << uR"(OpenSubtitles search failed (401): {"message":"bad key"})"_s;
        QTest::newRow("search 429") << u"search"_s << 429 << QByteArray("slow down") << u"service"_s
                                    << u"OpenSubtitles search failed (429): slow down"_s;
        // With an empty body the message still ends in the colon and space that come before it.
        QTest::newRow("search 503") << u"search"_s << 503 << QByteArray("") << u"service"_s
                                    << u"OpenSubtitles search failed (503): "_s;
        QTest::newRow("search bad JSON") << u"search"_s << 200 << QByteArray("{\"data\":") << u"json"_s << QString();
        QTest::newRow("link 406 quota") << u"link"_s << 406 << QByteArray(R"({"message":"quota"})") << u"service"_s
                                        << uR"(OpenSubtitles download failed (406): {"message":"quota"})"_s;
        QTest::newRow("link missing") << u"link"_s << 200 << QByteArray(R"({"remaining":3})") << u"service"_s
                                      << u"OpenSubtitles: no download link in response"_s;
        QTest::newRow("link a number") << u"link"_s << 200 << QByteArray(R"({"link":3})") << u"type"_s << QString();
        QTest::newRow("file 404") << u"file"_s << 404 << QByteArray("gone") << u"service"_s
                                  << u"Failed to download subtitle content (404)"_s;
        // In UTF-8 the byte 0xE9 starts a sequence of three bytes, and here nothing follows it.
        // The same bytes are accepted as Latin-1 in subtitleTextDecoding when there is no
        // Content-Type.
        QTest::newRow("file invalid in its charset")
            << u"file"_s << 200 << QByteArray("caf\xe9") << u"service"_s << u"The subtitle file is not valid utf-8"_s;
    }
    void failingAnswers()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeSubtitleService endpoint;
        // A reference, so that the status and body set below change the answer the fake will give,
        // not a copy.
        FakeSubtitleService::Answer& answer =
            call == u"search"_s ? endpoint.search : call == u"link"_s ? endpoint.link : endpoint.file;
        answer.status = status;
        answer.body = body.toStdString();
        const OpenSubtitlesService client = service(endpoint);
        const Thrown thrown = call == u"search"_s ? thrownBy(client.searchSubtitles(u"Trip"_s, u"en"_s))
                              : call == u"link"_s ? thrownBy(client.getDownloadLink(1))
                                                  : thrownBy(client.downloadSubtitleContent(endpoint.fileLink()));
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QVERIFY2(thrown.kind == kind, qPrintable(thrown.kind + u": "_s + thrown.message));
        if (!message.isEmpty())
            QCOMPARE(thrown.message, message);
    }

    // An API answer, whatever its status, is read only up to its budget.
    void answersOverTheBudgetAreCut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("200 with a length") << 200 << false;
        QTest::newRow("200 in parts") << 200 << true;
        QTest::newRow("500 in parts") << 500 << true;
    }
    void answersOverTheBudgetAreCut()
    {
        QFETCH(int, status);
        QFETCH(bool, chunked);
        FakeSubtitleService endpoint;
        endpoint.search.status = status;
        endpoint.search.chunked = chunked;
        // One byte over the limit of 1000.
        endpoint.search.body = std::string(1001, ' ');
        SubtitleHttpLimits limits;
        limits.maxBodyBytes = 1000;
        limits.timeLimit = std::chrono::seconds(15);
        limits.readsOtherAnswers = true;
        limits.tooLarge = u"too large"_s;
        // Only the start of a message: the size and " bytes)" are added to it, giving "declared
        // too large (1001 bytes)".
        limits.declaredTooLarge = u"declared too large ("_s;
        QNetworkRequest request(QUrl(endpoint.server.baseUrl() + u"/api/v1/subtitles"_s));
        const Thrown thrown = thrownBy(exchangeSubtitleHttp(m_client, *m_timers, request, "GET", {}, limits));
        QCOMPARE(thrown.kind, u"service"_s);
        // Either text will do. An announced length allows a refusal before the body is read, while
        // an answer sent in parts is noticed only as the bytes add up.
        QVERIFY2(thrown.message == u"too large"_s || thrown.message == u"declared too large (1001 bytes)"_s,
                 qPrintable(thrown.message));
        // Exactly 1000 bytes pass, so the limit is inclusive. In the row with status 500 the
        // answer is returned and not thrown, which leaves judging the status to the caller.
        endpoint.search.body = std::string(1000, ' ');
        QCOMPARE(waitTask(exchangeSubtitleHttp(m_client, *m_timers, request, "GET", {}, limits)).body.size(), 1000);
    }

    void theFileSizeLimit_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<QString>("failure");
        // The limit is 512 x 1024 = 524,288 bytes, and this is one more. The message can name the
        // size because it was declared; the undeclared row gets the text without a number.
        QTest::newRow("declares 524,289") << qint64(524289) << true << u"Subtitle file is too large (524289 bytes)"_s;
        QTest::newRow("sends 524,289 undeclared") << qint64(524289) << false << u"Subtitle file is too large"_s;
        QTest::newRow("exactly 524,288 undeclared") << qint64(524288) << false << QString();
        QTest::newRow("exactly 524,288 declared") << qint64(524288) << true << QString();
    }
    void theFileSizeLimit()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, declared);
        QFETCH(QString, failure);
        FakeSubtitleService endpoint;
        endpoint.file.body = std::string(size_t(bytes), 'a');
        endpoint.file.chunked = !declared;
        endpoint.file.declaredLength = declared ? size_t(bytes) : 0;
        endpoint.file.contentType = "text/plain";
        const OpenSubtitlesService client = service(endpoint);
        if (failure.isEmpty()) {
            // The body is all ASCII letters, so the number of characters equals the number of
            // bytes.
            QCOMPARE(waitTask(client.downloadSubtitleContent(endpoint.fileLink())).size(), bytes);
            return;
        }
        const Thrown thrown = thrownBy(client.downloadSubtitleContent(endpoint.fileLink()));
        QCOMPARE(thrown.kind, u"service"_s);
        QCOMPARE(thrown.message, failure);
    }

    // The search and the link each get 15 s; the file gets 30 s for its head.
    void lateAnswersTimeOut_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("limitSeconds");
        QTest::newRow("search") << u"search"_s << 15;
        QTest::newRow("link") << u"link"_s << 15;
        QTest::newRow("file") << u"file"_s << 30;
    }
    void lateAnswersTimeOut()
    {
        QFETCH(QString, call);
        QFETCH(int, limitSeconds);
        FakeSubtitleService endpoint;
        // The fake takes the request but holds back its answer, so only the time limit can end the
        // call.
        endpoint.search.stall = endpoint.link.stall = endpoint.file.stall = true;
        const OpenSubtitlesService client = service(endpoint);
        bool ended = false;
        Thrown thrown;
        // thrownBy would block until the call ends, but here time has to move while it is pending.
        // This wrapper runs beside the method and sets "ended" last, when the outcome is already
        // stored.
        const auto watch = [&](auto task) -> QCoro::Task<> {
            try {
                co_await std::move(task);
                thrown = {u"none"_s, {}};
            } catch (const OpenSubtitlesTimeout&) {
                thrown = {u"timeout"_s, {}};
            } catch (const std::exception& error) {
                thrown = {u"other"_s, QString::fromUtf8(error.what())};
            }
            ended = true;
        };
        auto running = call == u"search"_s ? watch(client.searchSubtitles(u"Trip"_s, u"en"_s))
                       : call == u"link"_s ? watch(client.getDownloadLink(1))
                                           : watch(client.downloadSubtitleContent(endpoint.fileLink()));
        // Time may move only after the request has arrived; if it moved earlier, the advance could
        // come before the limit started to count.
        QTRY_COMPARE(endpoint.asked(), size_t(1));
        // For the search this is 14.999 s. The events are then processed so that a timeout that
        // came too early could resume the call and be seen; the last millisecond completes the
        // limit.
        m_timers->advance(std::chrono::seconds(limitSeconds) - std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        QVERIFY2(!ended, qPrintable(thrown.kind + u": "_s + thrown.message));
        m_timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(ended);
        QCOMPARE(thrown.kind, u"timeout"_s);
    }

    void linksThatAreNoSafeAddressAreNotFetched_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("file scheme") << u"file:///etc/passwd"_s;
        QTest::newRow("plain http elsewhere") << u"http://example.com/a.srt"_s;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/a.srt"_s;
        QTest::newRow("not a URL") << u"::"_s;
    }
    void linksThatAreNoSafeAddressAreNotFetched()
    {
        QFETCH(QString, link);
        FakeSubtitleService endpoint;
        const Thrown thrown = thrownBy(service(endpoint).downloadSubtitleContent(link));
        // The kind "service" shows that the client itself turned the link down; the wording is not
        // compared.
        QCOMPARE(thrown.kind, u"service"_s);
        QVERIFY(isPermittedSubtitleUrl(QUrl(u"https://api.opensubtitles.com"_s)));
        // Plain http is accepted for this machine's own address, while the row with another host
        // is refused.
        QVERIFY(isPermittedSubtitleUrl(QUrl(u"http://127.0.0.1:8080"_s)));
    }

    void subtitleTextDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        // Six letters in twelve bytes. Read as Latin-1 they would come out as twelve wrong
        // characters, so the rows show which decoding was chosen.
        const QByteArray cyrillic = QStringLiteral("Привет").toUtf8();
        QTest::newRow("UTF-8 without a charset stays UTF-8") << cyrillic << QByteArray("text/plain") << u"Привет"_s;
        // The three bytes EF BB BF would otherwise remain as an invisible character before the
        // first letter.
        QTest::newRow("the byte order mark is dropped")
            << QByteArray("\xef\xbb\xbf") + cyrillic << QByteArray("application/octet-stream") << u"Привет"_s;
        QTest::newRow("no Content-Type, not UTF-8: Latin-1") << QByteArray("caf\xe9") << QByteArray() << u"café"_s;
        // The charset name stands in quotes, which must not become part of the name.
        QTest::newRow("a named Latin-1") << QByteArray("caf\xe9") << QByteArray("text/plain; charset=\"ISO-8859-1\"")
                                         << u"café"_s;
        QTest::newRow("JSON without a charset is UTF-8") << cyrillic << QByteArray("application/json") << u"Привет"_s;
    }
    void subtitleTextDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        // QTEST fetches the expected value from the "text" column itself.
        QTEST(decodeSubtitleText(bytes, contentType), "text");
    }

    void theStoredKeyIsReadAndAPlainCopyMoved()
    {
        MemoryStore empty = makeMemoryStore();
        auto secrets = std::make_shared<VerifiedWrites>();
        QCOMPARE(waitTask(readOpenSubtitlesApiKey(empty.store, secrets)), std::optional<QString>());
        // A stored empty text counts as no key, just like an absent one.
        secrets->values.insert(openSubtitlesApiKeyName, QString());
        QCOMPARE(waitTask(readOpenSubtitlesApiKey(empty.store, secrets)), std::optional<QString>());

        // A sealed key with no plain copy is only read.
        secrets->values.insert(openSubtitlesApiKeyName, u"sealed-key"_s);
        QCOMPARE(waitTask(readOpenSubtitlesApiKey(empty.store, secrets)), std::optional<QString>(u"sealed-key"_s));
        QCOMPARE(secrets->verified, QStringList());

        // The credential store answers the plain preference it still finds;
        // a verified write moves it, and a failing one leaves it with a warning.
        MemoryStore legacy = makeMemoryStore({{openSubtitlesApiKeyName, text("old-key")}});
        // The same value is put into both stores, to act as a credential store that answers with
        // the plain preference.
        secrets->values.insert(openSubtitlesApiKeyName, u"old-key"_s);
        QCOMPARE(waitTask(readOpenSubtitlesApiKey(legacy.store, secrets)), std::optional<QString>(u"old-key"_s));
        QCOMPARE(secrets->verified, QStringList{u"old-key"_s});
        // VerifiedWrites changes only its own map, so the plain preference is still there and the
        // second read tries the move again. The key must be returned even though that move fails.
        secrets->fails = true;
        AppLogCapture log;
        QCOMPARE(waitTask(readOpenSubtitlesApiKey(legacy.store, secrets)), std::optional<QString>(u"old-key"_s));
        QVERIFY(log.text().contains(u"OpenSubtitles API key stays in preferences: keyring locked"_s));
        // The warning may name the reason but must not reveal the key.
        QVERIFY(!log.text().contains(u"old-key"_s));
    }
};

KORVEL_TEST_CLASS(TstOpenSubtitles);
#include "tst_opensubtitles.moc"
