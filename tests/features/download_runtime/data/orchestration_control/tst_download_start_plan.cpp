/*
 * Checks how DownloadStartPlanBuilder turns a stored row into the plan a start or retry runs with,
 * without downloading anything. Rows are built in memory, and the builder's sources are fakes with
 * fixed settings, a fixed answer on gallery plans and cookies that record each request. The row's
 * method picks the kind of plan, its name and label fill in the details, and a saved plan takes
 * precedence over both. Cookie files are real files in one temporary folder, so the cases can also
 * check how long a lease lives.
 */
#include "core/auth/cookie_lease_file.h"
#include "features/download_model/domain/services/format_selector_service.h"
#include "features/download_runtime/data/orchestration_control/download_start_plan.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Without planJson the builder has to derive the plan from name, label and settings; with it, the
// saved text is read instead. The source URL stays unset, so a case about the page sets it itself.
DownloadEntity rowOf(const QString& method, const QString& filename, std::optional<QString> label,
                     std::optional<QString> planJson = {}) {
    DownloadEntity row;
    row.id = 7;
    row.url = QStringLiteral("https://media.example.org/v/1");
    row.filename = filename;
    row.downloadMethod = method;
    row.qualityLabel = std::move(label);
    row.executionPlanJson = std::move(planJson);
    return row;
}

QString leaseFolder() {
    // Created at the first call and shared by all cases until the program ends, so a lease made in
    // one call can be recognised by its folder in another.
    static QTemporaryDir folder;
    return folder.path();
}

bool isLease(const std::optional<QString>& cookiesFile) {
    // The first test guards the dereferences after it. Ask while the plan is still alive, because
    // the file disappears with its last holder.
    return cookiesFile && QFileInfo(*cookiesFile).absolutePath() == leaseFolder() && QFile::exists(*cookiesFile);
}

// Opus audio, a proxy, a region, no chapters, a remux and a stricter pace
// and archive in the settings, no preset.
class FixedChoices final : public DownloadPlanChoices {
public:
    SettingsState settings() const override {
        SettingsState settings;
        settings.audioCodecPreference = AudioCodecPreference::opus;
        settings.proxyUrl = QStringLiteral("http://127.0.0.1:3128");
        settings.geoBypass = true;
        settings.geoBypassCountry = QStringLiteral("DE");
        settings.embedChapters = false;
        settings.forceRemux = true;
        // The archive, timeout and retry values differ from what the expected options in
        // aVideoRowTargetsTheHeightOfItsLabel list, so that comparison would show them if they got
        // into the plan's options.
        settings.archiveEnabled = true;
        settings.socketTimeout = 45;
        settings.maxRetries = 1;
        return settings;
    }
    std::optional<FormatPresetExtended> activePreset() const override { return std::nullopt; }
};

// A fresh lease in the test's folder for every URL asked for, or none; and
// the browser the test names.
class TestCookies final : public DownloadPlanCookies {
public:
    bool lease = true;
    std::optional<QString> browser;
    // Mutable because the interface's methods are const, yet the cases need a record of the calls.
    mutable QStringList asked;
    mutable int browserReads = 0;
    // The URL is taken by value: a coroutine keeps its own copy in its frame, whereas a reference
    // could dangle after a suspension.
    QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const override {
        asked << url;
        if (!lease)
            co_return CookieLease();
        // Every call makes a new file, and the returned lease owns it; nothing else in this class
        // keeps it alive.
        co_return CookieLease(CookieLeaseFile::create(leaseFolder(), QStringLiteral("# Netscape HTTP Cookie File\n")));
    }
    std::optional<QString> cookiesFromBrowser() const override {
        // Counted even when no browser is set, so a case can tell "not asked" from "asked, and
        // there was none".
        ++browserReads;
        return browser;
    }
};

class FixedGalleryPlans final : public GalleryPlanCheck {
public:
    // The same answer for every row, so a case decides by this flag alone whether a saved gallery
    // plan is accepted.
    explicit FixedGalleryPlans(bool readable)
        : m_readable(readable) {}
    bool isReadable(const DownloadEntity&) const override { return m_readable; }

private:
    bool m_readable;
};

class QuietPlanLog final : public DownloadPlanLog {
public:
    void debug(const QString&) const override {}
};

// Each call gives a full, separate set that a case may change before building. Pass cookies in to
// inspect them afterwards. Gallery plans are unreadable unless the case replaces that source.
DownloadStartPlanBuilder::Sources
testSources(std::shared_ptr<TestCookies> cookies = std::make_shared<TestCookies>()) {
    DownloadStartPlanBuilder::Sources sources;
    sources.choices = std::make_shared<FixedChoices>();
    sources.cookies = std::move(cookies);
    sources.galleryPlans = std::make_shared<FixedGalleryPlans>(false);
    sources.log = std::make_shared<QuietPlanLog>();
    return sources;
}

DownloadStartPlanBuilder builder(std::shared_ptr<TestCookies> cookies = std::make_shared<TestCookies>()) {
    return DownloadStartPlanBuilder(testSources(std::move(cookies)));
}

std::optional<RetryDownloadPlan> planOf(const DownloadEntity& row) {
    // The temporary builder lives until the end of the full expression, thus until waitTask has
    // the result, so the coroutine never outlives it.
    return waitTask(builder().buildRetryPlanFromSettings(row));
}

} // namespace

class DownloadStartPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void audioFormatAndBitrateComeFromTheNameThenTheLabel_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("format");
        QTest::addColumn<std::optional<qint64>>("kbps");
        // The name gives both values: mp3 from the extension and 320 from "(320 kbps)". The label
        // adds nothing.
        QTest::newRow("name") << "Song (320 kbps).mp3" << std::optional<QString>("Audio") << "mp3"
                              << std::optional<qint64>(320);
        // The name has no bitrate, so 128 comes from the label, while the format still comes from
        // the extension.
        QTest::newRow("label bitrate")
            << "Song.m4a" << std::optional<QString>("Audio 128K") << "m4a" << std::optional<qint64>(128);
        // A single digit before the k is not read as a bitrate, so the plan has none rather than
        // 1.
        QTest::newRow("one digit") << "Song.m4a" << std::optional<QString>("Audio 1k") << "m4a"
                                   << std::optional<qint64>();
        // The extension is translated, not copied: an ogg file asks for the vorbis format.
        QTest::newRow("ogg") << "clip.ogg" << std::optional<QString>("Audio") << "vorbis"
                             << std::optional<qint64>();
        // The wma extension gives no format, so the label's FLAC is used. In the next row the
        // label names none either, and the opus of FixedChoices is the last resort.
        QTest::newRow("label format")
            << "track.wma" << std::optional<QString>("Audio FLAC") << "flac" << std::optional<qint64>();
        QTest::newRow("preference") << "track.wma" << std::optional<QString>("Audio") << "opus"
                                    << std::optional<qint64>();
    }
    void audioFormatAndBitrateComeFromTheNameThenTheLabel() {
        QFETCH(QString, filename);
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, format);
        QFETCH(std::optional<qint64>, kbps);
        const auto plan = planOf(rowOf(DownloadMethod::ytdlp, filename, label));
        QVERIFY(plan);
        QVERIFY(plan->extractAudio);
        QCOMPARE(plan->audioFormat, std::optional<QString>(format));
        QCOMPARE(plan->audioBitrateKbps, kbps);
        QCOMPARE(plan->downloadOptions.proxyUrl, std::optional<QString>(QStringLiteral("http://127.0.0.1:3128")));
    }

    void aVideoRowTargetsTheHeightOfItsLabel() {
        const auto tall =
            planOf(rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip [1080p].mp4"), QStringLiteral("1080p")));
        QVERIFY(tall);
        QCOMPARE(tall->targetVideoHeight, std::optional<qint64>(1080));
        const auto mp4 = ContainerFormatPreference::mp4;
        // The settings prefer opus, but the container is mp4, so both codecs are first fitted to
        // it. The expected selector is built by the same service: the case checks which values the
        // plan passes in, not the selector's text.
        const auto audio =
            FormatSelectorService::normalizeAudioCodecForContainer(AudioCodecPreference::opus, mp4);
        const auto video =
            FormatSelectorService::normalizeVideoCodecForContainer(VideoCodecPreference::h264, mp4);
        QCOMPARE(tall->format, std::optional<QString>(FormatSelectorService::buildResolutionFormatSelector(
                                   audio, mp4, 1080, false, video)));
        QCOMPARE(tall->videoFormat, std::optional<QString>(QStringLiteral("mp4")));
        // The label's height is a target, not an upper limit, so only targetVideoHeight is filled.
        QVERIFY(!tall->maxVideoHeight);
        // The file follows the settings; the fetch their proxy and region alone.
        QCOMPARE(tall->downloadOptions, (DownloadOptions{.embedThumbnail = true,
                                                         .embedMetadata = true,
                                                         .forceRemux = true,
                                                         .proxyUrl = QStringLiteral("http://127.0.0.1:3128"),
                                                         .geoBypass = true,
                                                         .geoBypassCountry = QStringLiteral("DE")}));
        QVERIFY(isLease(tall->cookiesFile));

        // "Best" contains no height, so the plan has no target and uses the best-format selector
        // instead of the one for a resolution.
        const auto best =
            planOf(rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mp4"), QStringLiteral("Best")));
        QVERIFY(best);
        QVERIFY(!best->targetVideoHeight);
        QCOMPARE(best->format, std::optional<QString>(FormatSelectorService::buildBestFormatSelector(
                                   audio, mp4, std::nullopt, video)));
    }

    void aSubtitleRowAsksForTheLanguageOfItsName() {
        // The name is read from its end: vtt is the format and en, the part before it, the
        // language. The label's "English" is not what ends up in the list.
        const auto plan = planOf(rowOf(DownloadMethod::ytdlpSubtitle, QStringLiteral("video.en.vtt"),
                                       QStringLiteral("English (auto)")));
        QVERIFY(plan);
        QVERIFY(plan->skipDownload);
        QCOMPARE(plan->subtitlesLanguages, QStringList{QStringLiteral("en")});
        QCOMPARE(plan->subtitlesFormat, QStringLiteral("vtt"));
        QVERIFY(plan->autoSubsOnly && plan->includeAutoSubs && plan->requireSubtitles);
        QVERIFY(!plan->embedSubtitles);
    }

    // A saved plan comes back as saved with fresh cookies, looked up for the
    // page the row came from.
    void aSavedPlanIsKeptWithFreshAuthentication() {
        // The saved format and the mkv container differ from what the 720p label and the settings
        // would give, so a plan that was rebuilt instead of kept fails the compares.
        RetryDownloadPlan saved;
        saved.format = QStringLiteral("bv*+ba");
        saved.videoFormat = QStringLiteral("mkv");
        saved.cookiesFile = QStringLiteral("/old/cookies.txt");
        auto row = rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mkv"), QStringLiteral("720p"),
                         saved.toJsonString());
        // Set apart from the row's url, so the recorded request shows which of the two was used
        // for the cookies.
        row.sourceUrl = QStringLiteral("https://page.example.org/watch");
        const auto cookies = std::make_shared<TestCookies>();
        auto plan = waitTask(builder(cookies).buildRetryPlanFromSettings(row));
        QVERIFY(plan);
        QCOMPARE(plan->format, saved.format);
        QCOMPARE(plan->videoFormat, saved.videoFormat);
        QVERIFY(isLease(plan->cookiesFile));
        // The plan holds its cookie file: the run's copy is the last to let go.
        const QString leased = *plan->cookiesFile;
        plan.reset();
        QVERIFY(!QFile::exists(leased));
        QCOMPARE(cookies->asked, QStringList{row.sourceUrl});
        QCOMPARE(cookies->browserReads, 0);
    }

    // The browser's cookies are asked for only when there is no cookie file.
    void withoutACookieFileTheBrowserIsAsked() {
        // Both builds share this object, so the count of 2 at the end means one browser read per
        // build.
        const auto cookies = std::make_shared<TestCookies>();
        cookies->lease = false;
        const auto none = waitTask(builder(cookies).buildRetryPlanFromSettings(
            rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mp4"), QStringLiteral("720p"))));
        // Having neither a file nor a browser is not an error: the plan is still made, only
        // without cookies.
        QVERIFY(none && !none->cookiesFile && !none->cookiesFromBrowser);
        cookies->browser = QStringLiteral("firefox");
        const auto browser = waitTask(builder(cookies).buildRetryPlanFromSettings(
            rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mp4"), QStringLiteral("720p"))));
        QVERIFY(browser && !browser->cookiesFile);
        QCOMPARE(browser->cookiesFromBrowser, std::optional<QString>(QStringLiteral("firefox")));
        QCOMPARE(cookies->browserReads, 2);
    }

    void aSavedGalleryPlanNeedsTheRouteToReadIt() {
        const DownloadEntity row = rowOf(DownloadMethod::galleryDl, QStringLiteral("album"), std::nullopt,
                                         QStringLiteral(R"({"gallery":true})"));
        bool refused = false;
        try {
            // The default sources call every gallery plan unreadable, and the builder then throws
            // instead of making a new plan. The exception comes out through waitTask.
            waitTask(builder().buildRetryPlanFromSettings(row));
        } catch (const SavedPlanIncompatible&) {
            refused = true;
        }
        QVERIFY(refused);
        DownloadStartPlanBuilder::Sources sources = testSources();
        // Row and saved text stay the same and only the check's answer changes, so the acceptance
        // rests on that answer. The accepted plan still gets a new lease and the proxy of the
        // settings.
        sources.galleryPlans = std::make_shared<FixedGalleryPlans>(true);
        const auto plan =
            waitTask(DownloadStartPlanBuilder(std::move(sources)).buildRetryPlanFromSettings(row));
        QVERIFY(plan && isLease(plan->cookiesFile));
        QCOMPARE(plan->downloadOptions.proxyUrl, std::optional<QString>(QStringLiteral("http://127.0.0.1:3128")));
    }

    void aMissingSourceIsNamed_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("choices") << "plan choices";
        QTest::newRow("cookies") << "plan cookies";
        QTest::newRow("gallery") << "gallery plan check";
        QTest::newRow("log") << "plan log";
    }
    void aMissingSourceIsNamed() {
        QFETCH(QString, missing);
        // Starts from a complete set and empties one source, so the message can only be about that
        // one. The last branch takes any other name, so a new row in the table needs a branch of
        // its own.
        DownloadStartPlanBuilder::Sources sources = testSources();
        if (missing == QLatin1String("plan choices"))
            sources.choices.reset();
        else if (missing == QLatin1String("plan cookies"))
            sources.cookies.reset();
        else if (missing == QLatin1String("gallery plan check"))
            sources.galleryPlans.reset();
        else
            sources.log.reset();
        const QString message =
            missingPortMessage([&sources] { DownloadStartPlanBuilder unbuilt(std::move(sources)); });
        QVERIFY2(namesMissingPort(message, missing), qPrintable(message));
    }

    void savedPlanTextsAndMethods() {
        // A saved text of spaces counts as no plan: the height 720 can only come from the label.
        const auto blank = planOf(rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mp4"),
                                        QStringLiteral("720p"), QStringLiteral("   ")));
        QVERIFY(blank && blank->targetVideoHeight == 720);
        bool refused = false;
        try {
            // Broken JSON is refused, unlike blank text: the builder does not quietly fall back to
            // the settings.
            planOf(rowOf(DownloadMethod::ytdlp, QStringLiteral("Clip.mp4"), QStringLiteral("720p"),
                         QStringLiteral("{not json")));
        } catch (const SavedPlanIncompatible&) {
            refused = true;
        }
        QVERIFY(refused);
        // A direct download has no such plan, and the builder says so with an empty result, not an
        // exception.
        QVERIFY(!planOf(rowOf(DownloadMethod::direct, QStringLiteral("file.zip"), std::nullopt)));
    }
};

KORVEL_TEST_CLASS(DownloadStartPlanTest);
#include "tst_download_start_plan.moc"
