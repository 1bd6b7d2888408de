/*
 * Runs subtitle downloads from the start request to a settled row, against a local HTTP server
 * that serves a page with one English track. A locator string such as ytdlp:subtitle:en enters
 * through the request, the start route turns it into a retry plan stored with the row, and the run
 * then leaves an .srt file or a failed row. The later tests call the route's parsing and the run's
 * file search directly, without a download. The server is shared by the whole class, so its
 * handlers must be in place before the first test, while each test builds its own engine fixture.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/subtitle_download_run.h"
#include "features/download_runtime/data/orchestration/subtitle_start_route.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>

using namespace korvel;
using namespace korvel::test;

namespace {
// The page offers exactly one track, language en. A request for en can therefore succeed, while de
// passes the language check and fails only during the run.
const char kPage[] = "<html><head><title>My Clip</title></head><body><video controls src=\"/clip.mp4\">"
                     "<track kind=\"subtitles\" src=\"/clip.en.vtt\" srclang=\"en\" label=\"English\"></video>"
                     "</body></html>";
// Two cues, so the conversion to SRT can be checked on the second one: 00:00:01.000 must come out
// as 00:00:01,000.
const char kVtt[] = "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nHello\n\n00:00:01.000 --> 00:00:02.000\nWorld\n";
} // namespace

class SubtitleDownloadEndToEndTest : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;
    QTemporaryDir m_media;

    struct Subtitles : EndToEnd {
        // Built from run.services of the base struct, which is initialised before this member. The
        // same route object serves each start made through one fixture.
        std::shared_ptr<SubtitleStartRoute> route = std::make_shared<SubtitleStartRoute>(run.services);
        Result<DownloadEntity> start(StartDownloadRequest request) {
            auto deps = run.dependencies();
            deps.subtitleRoute = route;
            // The use case is a temporary, which lives until the end of this full expression. The
            // wait has to stay in the same expression so that the coroutine does not outlive its
            // object.
            return waitTask(std::make_shared<StartDownloadUseCase>(std::move(deps))->start(std::move(request)));
        }
    };

    StartDownloadRequest request(const QString& locator, const QString& saveFolder) const {
        auto r = clipRequest(m_server.baseUrl() + QStringLiteral("/page.html"), saveFolder);
        r.videoInfo.title = QStringLiteral("My Clip");
        r.quality.qualityText = QStringLiteral("English");
        // The locator travels in this field as plain text; the video's own address stays the page
        // URL.
        r.quality.encryptedUrl = locator;
        return r;
    }

private Q_SLOTS:
    void initTestCase() {
        serveClip(m_server, makeClip(m_media.path(), 1));
        m_server.server().Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPage, "text/html");
        });
        m_server.server().Get("/clip.en.vtt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kVtt, "text/vtt");
        });
        // Started last, after the handlers are registered, because httplib's handler tables are
        // not meant to change while requests are being served.
        m_server.start();
    }

    // The track becomes an .srt beside a taken name; the row carries the
    // subtitle plan, its title and the file it found.
    void downloadsOneTrackBesideATakenName() {
        Subtitles e;
        // Takes the name the download would otherwise get, which forces the numbered form.
        writeFile(QDir(e.run.saveFolder).filePath(QStringLiteral("My Clip.en.srt")), "older");
        const auto started = e.start(request(QStringLiteral("ytdlp:subtitle:en"), e.run.saveFolder));
        QVERIFY2(started.isSuccess(), qPrintable(errorText(started.exceptionOrNull())));
        const DownloadEntity created = started.dataOrThrow();
        // The number goes before the language, so the .en.srt ending stays whole: My Clip.en.srt
        // becomes My Clip (1).en.srt. The name is already settled when start returns, before the
        // track has been fetched.
        QCOMPARE(created.filename, QStringLiteral("My Clip (1).en.srt"));
        QCOMPARE(created.downloadMethod, DownloadMethod::ytdlpSubtitle);
        QCOMPARE(created.title, QStringLiteral("My Clip (en subtitle)"));
        const auto plan = RetryDownloadPlan::tryFromJsonString(created.executionPlanJson);
        QVERIFY(plan);
        // The plan asks for no media at all and treats subtitles as mandatory. autoSubsOnly is
        // false because the locator has no auto part.
        QVERIFY(plan->skipDownload && plan->requireSubtitles && !plan->autoSubsOnly);
        QCOMPARE(plan->subtitlesLanguages, QStringList{QStringLiteral("en")});

        const DownloadEntity done = e.settled(created.id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(done.filename, QStringLiteral("My Clip (1).en.srt"));
        QFile file(QDir(e.run.saveFolder).filePath(done.filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray srt = file.readAll();
        QVERIFY2(srt.contains("00:00:01,000 --> 00:00:02,000") && srt.contains("World"), srt.constData());
        // The row must report the size of the converted file on disk, not that of the WebVTT text
        // that was served.
        QCOMPARE(done.totalBytes, qint64(srt.size()));
        // Five bytes is the length of "older": the file that held the name first was not
        // overwritten.
        QCOMPARE(QFile(QDir(e.run.saveFolder).filePath(QStringLiteral("My Clip.en.srt"))).size(), qint64(5));
    }

    // A language the page does not have fails the row instead of completing it empty.
    void aMissingTrackFailsTheRow() {
        Subtitles e;
        const auto started = e.start(request(QStringLiteral("ytdlp:subtitle:de"), e.run.saveFolder));
        // Starting still succeeds, since the page is searched for the language only once the row
        // exists. The failure therefore shows up on the settled row and not in this result.
        QVERIFY(started.isSuccess());
        const DownloadEntity failed = e.settled(started.dataOrThrow().id);
        KORVEL_COMPARE_ENUM(failed.status, DownloadStatus::failed);
        // Neither an empty .srt nor a leftover partial file may stay in the save folder.
        QVERIFY(QDir(e.run.saveFolder).isEmpty());
    }

    void refusesAnUnsafeLanguage_data() {
        QTest::addColumn<QString>("locator");
        // The language becomes part of the file name, as in My Clip.en.srt, so path characters are
        // refused.
        QTest::newRow("traversal") << "ytdlp:subtitle:../x";
        QTest::newRow("36 characters") << "ytdlp:subtitle:" + QString(36, QLatin1Char('a'));
        // The auto marker is present but the language after it is empty.
        QTest::newRow("auto without language") << "ytdlp:subtitle:auto:";
    }
    void refusesAnUnsafeLanguage() {
        QFETCH(QString, locator);
        Subtitles e;
        const auto started = e.start(request(locator, e.run.saveFolder));
        QVERIFY(started.isFailure());
        QVERIFY2(errorText(started.exceptionOrNull()).contains(QStringLiteral("Invalid subtitle language")),
                 qPrintable(errorText(started.exceptionOrNull())));
        // The refusal comes before a row is created, so nothing is left in the store to clean up.
        QCOMPARE(waitTask(e.run.store->getAllDownloads()).dataOrThrow().size(), 0);
    }

    void readsTheTrackOfALocator_data() {
        QTest::addColumn<QString>("locator");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("plain") << "ytdlp:subtitle:en" << "en" << false;
        QTest::newRow("automatic") << "ytdlp:subtitle:auto:pt-BR" << "pt-BR" << true;
        // With only three parts, auto is read as the language itself. It acts as a marker only
        // when a fourth part follows, as in auto:pt-BR.
        QTest::newRow("three parts") << "ytdlp:subtitle:auto" << "auto" << false;
    }
    void readsTheTrackOfALocator() {
        QFETCH(QString, locator);
        QFETCH(QString, language);
        QFETCH(bool, automatic);
        // Two parts carry no language, so there is no track to return.
        QVERIFY(!SubtitleStartRoute::trackOf(QStringLiteral("ytdlp:subtitle")));
        const auto track = SubtitleStartRoute::trackOf(locator);
        QVERIFY(track);
        QCOMPARE(track->language, language);
        QCOMPARE(track->automaticCaptions, automatic);
        const auto plan = SubtitleStartRoute::planFor(*track, QStringLiteral("vtt"), true);
        QCOMPARE(plan.includeAutoSubs, automatic);
        QCOMPARE(plan.autoSubsOnly, automatic);
        QCOMPARE(plan.subtitlesFormat, QStringLiteral("vtt"));
    }

    // Only one fresh, non-empty file of the expected name (or a numbered one) is taken.
    void findsTheOneFreshCandidate() {
        QTemporaryDir dir;
        const Instant start = SystemClock().now();
        const QString expected = QStringLiteral("My Clip.en.srt");
        auto find = [&] {
            // The extension is passed in upper case while the files end in .srt, so the match has
            // to ignore case.
            return waitTask(SubtitleDownloadRun::findSubtitleOutputCandidate(expected, QStringLiteral(".SRT"),
                                                                            dir.path(), start));
        };
        QVERIFY(!find());
        writeFile(dir.filePath(QStringLiteral("My Clip.en.srt")), "");
        // The exact name exists now but has no bytes, so it does not count.
        QVERIFY(!find());
        writeFile(dir.filePath(QStringLiteral("My Clip.en (3).srt")), "1\n");
        QCOMPARE(find(), std::optional<QString>(dir.filePath(QStringLiteral("My Clip.en (3).srt"))));
        // Differs in case and number, yet still matches the expected name. With two candidates the
        // search gives no answer rather than picking one.
        writeFile(dir.filePath(QStringLiteral("my clip.EN (4).srt")), "1\n");
        QVERIFY(!find());
        QFile stale(dir.filePath(QStringLiteral("my clip.EN (4).srt")));
        QVERIFY(stale.open(QIODevice::ReadWrite));
        // Three seconds before the start makes the file too old, which leaves (3) as the single
        // candidate again. Qt needs the file open to change its time.
        QVERIFY(stale.setFileTime(toLocalDateTime(start).addSecs(-3), QFileDevice::FileModificationTime));
        stale.close();
        QCOMPARE(find(), std::optional<QString>(dir.filePath(QStringLiteral("My Clip.en (3).srt"))));
    }
};

KORVEL_TEST_CLASS(SubtitleDownloadEndToEndTest);
#include "tst_subtitle_download_end_to_end.moc"
