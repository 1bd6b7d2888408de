/*
 * Runs extractions through the fixture's data source and checks both the result and the facts that
 * can be taken afterwards for the same URL. Tests of the normal path and of the failed start
 * extract a small clip served by a local HTTP server, while the timeout tests use a shell script
 * in place of yt-dlp. That script hangs on its first run and acts on later ones, which tells the
 * engine's run apart from the plain run that follows it. The "route" and "direct_reason" facts
 * then show which of the two gave the outcome. Two tests stand apart: one checks the event sent
 * for an extraction attempt, the other the limit on stored facts.
 */
#include "core/utils/process/process_errors.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"
#include "ytdlp_required_parts.h"

#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// A yt-dlp whose first run hangs, so the engine's run passes its time limit,
// and whose later runs do `then`. Each run adds its pid to "yt-dlp.pids".
QString hangsOnceThen(const QString& folder, const QString& then) {
    // The marker file is written before the hang, so it survives the kill and the next run skips
    // to `then`. `exec` puts sleep in the shell's own process, so the pid written by `echo $$` is
    // the one that hangs; without it, killing that pid could leave sleep running as an unrecorded
    // child.
    return fakeTool(folder, QStringLiteral("yt-dlp"),
                    QStringLiteral("echo $$ >> \"$0.pids\"\n"
                                   "if [ ! -e \"$0.ran\" ]; then : > \"$0.ran\"; exec sleep 1000; fi\n") +
                        then);
}

// Every run of the fake tool has ended (a zombie has ended too).
bool noRunLeft(const QString& folder) {
    // No pid file means that no run has been recorded, which counts as a failure, so a test cannot
    // pass here without having started the tool.
    QFile file(QDir(folder).filePath(QStringLiteral("yt-dlp.pids")));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Each echo ends in a newline, so the split leaves an empty last piece. It gets '?', which
        // the check below accepts as ended.
        const char state = line.trimmed().isEmpty() ? '?' : processState(line.trimmed().toLongLong());
        if (state != '?' && state != 'Z') {
            return false;
        }
    }
    return true;
}

// The two formats and the id "direct1" are what the timeout test looks for. The script's answer is
// the only source of them, so seeing them proves the later run was used.
const char* kInfoJson =
    "{\"id\": \"direct1\", \"title\": \"Direct\", \"extractor\": \"generic\", \"formats\": ["
    "{\"format_id\": \"a\", \"url\": \"http://127.0.0.1:1/a.mp4\", \"ext\": \"mp4\"},"
    "{\"format_id\": \"b\", \"url\": \"http://127.0.0.1:1/b.mp4\", \"ext\": \"mp4\"}]}";
} // namespace

// The clip and the server are shared by the tests, but each test that extracts builds its own
// YtDlpFixture.
class YtDlpExtractionFallbackTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    LocalHttpServer m_server;

    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/clip.mp4"); }

private Q_SLOTS:
    void initTestCase() {
        const QByteArray clip = makeClip(m_media.path());
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        // The handler holds its own copy of the clip because the local variable is gone by the
        // time a request arrives.
        m_server.server().Get("/clip.mp4", [clip](const httplib::Request&, httplib::Response& res) {
            res.set_content(clip.toStdString(), "video/mp4");
        });
        m_server.start();
    }

    // An extraction through the engine leaves its facts for one taker.
    void engineExtractionLeavesItsFacts() {
        YtDlpFixture fx;
        const auto info = waitTask(fx.source->extractInfo(clipUrl()));
        QCOMPARE(info.id, QStringLiteral("clip"));
        const auto facts = fx.source->takeAnalysisFacts(clipUrl());
        QVERIFY(facts);
        QCOMPARE(facts->value("route").toString(), QStringLiteral("engine"));
        QVERIFY(!facts->contains("direct_reason"));
        QCOMPARE(facts->value("succeeded").toBool(), true);
        QCOMPARE(facts->value("format_count").toInt(), 1);
        QCOMPARE(facts->value("is_live").toBool(), false);
        // Taking removes the facts, so a second take for the same URL gets nothing.
        QVERIFY(!fx.source->takeAnalysisFacts(clipUrl()));

        // No handler is registered for this path, so the server answers 404. The extraction
        // throws, yet its facts must still be there to take.
        const QString missing = m_server.baseUrl() + QStringLiteral("/missing.mp4");
        QVERIFY_THROWS_EXCEPTION(YtDlpException, waitTask(fx.source->extractInfo(missing)));
        const auto failed = fx.source->takeAnalysisFacts(missing);
        QVERIFY(failed);
        QCOMPARE(failed->value("route").toString(), QStringLiteral("engine"));
        QCOMPARE(failed->value("succeeded").toBool(), false);
        QCOMPARE(failed->value("error_type").toString(), QStringLiteral("notFound"));
    }

    // An extraction attempt is told as one youtube_attempt_outcome event: the
    // attempt's own fields, how it ended, and the facts its run left.
    void extractionAttemptOutcomeEvent_data() {
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("succeeded") << true;
        QTest::newRow("failed, with its code") << false;
    }
    void extractionAttemptOutcomeEvent() {
        QFETCH(bool, succeeded);
        const std::optional<DownloadErrorCode> code =
            succeeded ? std::nullopt : std::optional<DownloadErrorCode>(DownloadErrorCode::videoNotFound);
        const auto usage = std::make_shared<RecordedUsageEvents>();
        // This refers to the list inside the recorder, so it shows events added later.
        const QList<std::pair<QString, QVariantMap>>& events = usage->events;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(), {},
                        [usage](YtDlpDataSource::Dependencies& deps) { deps.usageEvents = usage; });
        // A real extraction supplies facts to pass on. They come from a successful run in both
        // rows, so in the failed row "success" has to follow the argument and not the facts.
        waitTask(fx.source->extractInfo(clipUrl()));
        const YtDlpAnalysisFacts facts =
            fx.source->takeAnalysisFacts(clipUrl()).value_or(YtDlpAnalysisFacts());
        QVERIFY(!facts.isEmpty());
        YouTubeAttempt attempt;
        attempt.authMode = YouTubeAuthMode::authenticated;
        attempt.stageIndex = 1;
        attempt.clients = QStringList{QStringLiteral("web"), QStringLiteral("tv")};
        attempt.policyRevision = 7;
        attempt.policySource = YouTubePolicySource::remoteStale;
        attempt.executionKey = QStringLiteral("ab12");
        attempt.transport = YouTubeTransport::hls;
        YtDlpExtractor& extractor = *fx.source;
        extractor.emitYouTubeAttemptOutcome(attempt, succeeded, code, 1234, facts);

        // The whole map is compared, so an extra key fails the test too. In the succeeded row this
        // proves that "error_code" is left out.
        QVariantMap expected{
            {QStringLiteral("attempt_index"), 1},
            {QStringLiteral("auth_mode"), QStringLiteral("authenticated")},
            {QStringLiteral("clients"), QStringList{QStringLiteral("web"), QStringLiteral("tv")}},
            {QStringLiteral("policy_revision"), 7},
            {QStringLiteral("policy_source"), QStringLiteral("remote_stale")},
            {QStringLiteral("execution_key"), QStringLiteral("ab12")},
            {QStringLiteral("transport"), QStringLiteral("hls")},
            {QStringLiteral("success"), succeeded},
            {QStringLiteral("duration_ms"), qint64(1234)},
            {QStringLiteral("analysis"), facts}};
        if (code) {
            expected.insert(QStringLiteral("error_code"), toString(*code));
        }
        // The recorder was in place during the extraction above as well, so a count of one also
        // shows that extractInfo sent no event itself.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first, QStringLiteral("youtube_attempt_outcome"));
        QCOMPARE(events.first().second, expected);
    }

    // The engine runs programs by path only, so a bare program name fails to
    // start there; the plain run finds it on PATH, and real yt-dlp answers.
    void engineThatCannotStartYtDlpFallsBack() {
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(QStringLiteral("yt-dlp")));
        const auto info = waitTask(fx.source->extractInfo(clipUrl()));
        QCOMPARE(info.id, QStringLiteral("clip"));
        QCOMPARE(info.platform, QStringLiteral("generic"));
        QCOMPARE(info.formats.size(), 1);
        const auto facts = fx.source->takeAnalysisFacts(clipUrl());
        QVERIFY(facts);
        QCOMPARE(facts->value("route").toString(), QStringLiteral("direct"));
        QCOMPARE(facts->value("direct_reason").toString(), QStringLiteral("spawn_failed"));
        QCOMPARE(facts->value("succeeded").toBool(), true);
    }

    void timedOutEngineRunFallsBack() {
        QTemporaryDir scripts;
        const QString answer = QDir(scripts.path()).filePath(QStringLiteral("answer.json"));
        QFile file(answer);
        // The answer goes through a file so that its double quotes need no shell quoting. Closing
        // the file flushes it before the script reads it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kInfoJson);
        file.close();
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(
            hangsOnceThen(scripts.path(), QStringLiteral("exec cat '%1'").arg(answer))));
        YtDlpExtractOptions options;
        // The first run sleeps for 1000 seconds, so a limit of one second is sure to expire and
        // keeps the test short.
        options.timeoutSecs = 1;
        // The script ignores its arguments, so nothing is fetched from this address; it only
        // serves as the key for the facts.
        const QString url = QStringLiteral("http://127.0.0.1:1/page");
        const auto info = waitTask(fx.source->extractInfo(url, options));
        QCOMPARE(info.id, QStringLiteral("direct1"));
        QCOMPARE(info.formats.size(), 2);
        // A killed process may take a moment to disappear, so this polls instead of checking once.
        QTRY_VERIFY(noRunLeft(scripts.path()));
        const auto facts = fx.source->takeAnalysisFacts(url);
        QVERIFY(facts);
        QCOMPARE(facts->value("direct_reason").toString(), QStringLiteral("timeout"));
        QCOMPARE(facts->value("format_count").toInt(), 2);
    }

    // What the plain run meets: yt-dlp's own verdict, half an answer, or a
    // second hang. Nothing of it is left running.
    void directRunFailures_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yt-dlp's error")
            << "echo 'ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found' >&2; exit 1"
            << "notFound";
        // The exit code is 0, so the failure has to come from parsing the cut-off JSON and not
        // from the exit status.
        QTest::newRow("truncated info JSON") << "printf '{\"id\": \"x\", \"formats\": ['; exit 0"
                                             << "format";
        QTest::newRow("hangs again") << "exec sleep 1000"
                                     << "timeout";
    }
    void directRunFailures() {
        QFETCH(QString, then);
        QFETCH(QString, expected);
        QTemporaryDir scripts;
        YtDlpFixture fx(std::make_shared<FixedToolRegistry>(hangsOnceThen(scripts.path(), then)));
        YtDlpExtractOptions options;
        options.timeoutSecs = 1;
        const QString url = QStringLiteral("http://127.0.0.1:1/page");
        QString seen;
        // Each exception type becomes a label to compare with the row. If nothing is thrown,
        // `seen` stays empty and the comparison fails.
        try {
            waitTask(fx.source->extractInfo(url, options));
        } catch (const YtDlpException& error) {
            seen = toString(error.type());
        } catch (const FormatError&) {
            seen = QStringLiteral("format");
        } catch (const ProcessTimeoutException&) {
            seen = QStringLiteral("timeout");
        }
        QCOMPARE(seen, expected);
        QTRY_VERIFY(noRunLeft(scripts.path()));
        const auto facts = fx.source->takeAnalysisFacts(url);
        QVERIFY(facts);
        // "direct" shows that the error came from the plain run. In the "hangs again" row the
        // exception alone could not tell the second timeout from the first.
        QCOMPARE(facts->value("route").toString(), QStringLiteral("direct"));
        QCOMPARE(facts->value("succeeded").toBool(), false);
    }

    // Facts nobody takes are forgotten, oldest first.
    void untakenFactsAreBounded() {
        YtDlpAnalysisRecords records;
        // The loop includes kMaxUrls, so it stores one record more than the limit. If the limit
        // were 3, keys 0 to 3 would go in, 0 would be dropped, and 1 and 3 would remain.
        for (int i = 0; i <= YtDlpAnalysisRecords::kMaxUrls; ++i) {
            records.record(QString::number(i), {{QStringLiteral("n"), i}});
        }
        QVERIFY(!records.take(QStringLiteral("0")));
        QCOMPARE(records.take(QStringLiteral("1"))->value("n").toInt(), 1);
        QCOMPARE(records.take(QString::number(YtDlpAnalysisRecords::kMaxUrls))->value("n").toInt(),
                 YtDlpAnalysisRecords::kMaxUrls);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it.
KORVEL_TEST_CLASS(YtDlpExtractionFallbackTest);
#include "tst_ytdlp_extraction_fallback.moc"
