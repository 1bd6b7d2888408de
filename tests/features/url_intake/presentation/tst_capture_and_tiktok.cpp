#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/download_submission/data/tiktok_catalog_outputs.h"
#include "home_road_fixture.h"
#include "recording_execution_acceptor.h"
#include "support/test_registry.h"

#include <QScopeGuard>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

Quality typed(const QString& text, const QString& locator, MediaType type) {
    Quality q = quality(text, locator);
    q.mediaType = type;
    return q;
}

const QString kPost = u"https://www.tiktok.com/@someone/video/7300000000000000001"_s;

VideoInfo tiktokPost() {
    return media(kPost, {typed(u"HD video"_s, u"gallerydl:tiktok:video:hd"_s, MediaType::video),
                         typed(u"SD video"_s, u"gallerydl:tiktok:video:sd"_s, MediaType::video),
                         typed(u"MP3 audio"_s, u"gallerydl:tiktok:audio"_s, MediaType::audio)});
}

GalleryDlItem item(int index, const QString& extension, std::optional<TikTokMediaSelector> selector = {},
                   std::optional<int> photo = {}) {
    GalleryDlItem i;
    i.index = index;
    i.url = u"https://cdn.example.com/%1.%2"_s.arg(index).arg(extension);
    i.extension = extension;
    if (selector) {
        i.tiktokVariant = TikTokVariantIdentity{*selector, u"field"_s, photo};
    }
    return i;
}

// A TikTok profile that downloads the post's video and its MP3 audio without
// asking; `tr` reads the texts when given.
std::function<void(FakeIntakePorts&)> videoAndAudioProfile(TextLookup tr = {}) {
    TikTokDownloadOptions profile;
    profile.photos = false;
    profile.mp3Audio = true;
    return [profile, tr](FakeIntakePorts& services) {
        services.tiktokDownloadProfile = [profile] { return std::optional<TikTokDownloadOptions>(profile); };
        services.tr = tr;
    };
}

QStringList keysOf(const GalleryDlInfo& catalog, const QList<GalleryDlItem>& items) {
    QStringList keys;
    for (const GalleryDlItem& i : items) {
        keys.append(TikTokCatalogOutputs::qualityKey(catalog, i) + u"="_s
                    + TikTokCatalogOutputs::qualityLabel(catalog, i));
    }
    return keys;
}

// What the capture popup heard.
struct PopupRecord {
    QList<PopupActionResult> results;
    QList<QPair<QString, qint64>> originated;
    QStringList released;

    void bind(FakeIntakePorts& services) {
        services.capturePopup.setActionResult = [this](PopupActionResult result) -> QCoro::Task<void> {
            results.append(result);
            co_return;
        };
        services.capturePopup.registerPopupOriginatedDownloadId = [this](QString operation, qint64 id) {
            originated.append({operation, id});
        };
        services.capturePopup.allowDownloadRetry = [this](QString url) { released.append(url); };
    }
};

// A TikTok item's road: the catalog answers from a table, the starts may
// fail on a chosen call, and discards are recorded.
struct ExecutionRoad {
    GalleryDlInfo catalog;
    int failOnStart = 0;
    int startCalls = 0;
    QList<qint64> cancelled;
    QList<qint64> purged;
    QStringList remembered;
    FakeRoad* road = nullptr;
    std::unique_ptr<FakeRoad> owned;

    ExecutionRoad() {
        catalog.category = u"tiktok"_s;
        owned = std::make_unique<FakeRoad>([this](FakeIntakePorts& services) {
            services.refreshTikTokCatalog = [this](QString, std::optional<QString>) -> QCoro::Task<GalleryDlInfo> {
                co_return catalog;
            };
            services.rememberResolvedInfo = [this](QString url, GalleryDlInfo, std::optional<QString>) {
                remembered.append(url);
            };
            services.cancelDownload = [this](qint64 id) -> QCoro::Task<void> {
                cancelled.append(id);
                co_return;
            };
            services.purgeDownload = [this](qint64 id) -> QCoro::Task<void> {
                purged.append(id);
                co_return;
            };
        });
        road = owned.get();
        road->starter->answer = [this, start = road->starter->answer](
                                    StartDownloadRequest request) -> QCoro::Task<Result<DownloadEntity>> {
            if (++startCalls == failOnStart) {
                co_return Result<DownloadEntity>::failure(AppException::download(u"disk went away"_s));
            }
            auto starting = start(std::move(request));
            co_return co_await std::move(starting);
        };
    }

    PlaylistMaterializationResult materialize(const QString& optionsJson, std::optional<VideoPreview> preview = {}) {
        MaterializedItem executionItem;
        executionItem.videoId = u"7300000000000000001"_s;
        executionItem.canonicalUrl = kPost;
        executionItem.position = 3;
        executionItem.requestedPresetJson = optionsJson;
        PlaylistMaterializationSession session;
        session.id = u"exec-1"_s;
        session.title = u"someone"_s;
        session.downloadGroupId = u"exec_group"_s;
        return waitTask(road->controller->road().startTikTokItem(
            executionItem, std::move(preview), ProxyRouteSnapshot{}, session, road->fixture.settings));
    }
};

const QString kHdSdAudio =
    uR"({"kind":"tiktok_outputs","hdVideo":true,"sdVideo":true,"mp3Audio":true,"photos":false})"_s;

} // namespace

Q_DECLARE_METATYPE(QList<korvel::GalleryDlItem>)

class CaptureAndTikTokTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A direct download from the popup starts at once, auto-start off or not,
    // and the popup hears of it; the token serves that one decision only.
    void captureDirectDownloadStartsAndReports() {
        PopupRecord popup;
        FakeRoad road([&popup](FakeIntakePorts& services) { popup.bind(services); });
        road.fixture.settings.autoStartDownloads = false;
        const QString one = u"https://example.com/one.mp4"_s;
        const QString two = u"https://example.com/two.mp4"_s;
        road.media.insert(one, media(one, {quality(u"720p"_s)}));
        road.media.insert(two, media(two, {quality(u"720p"_s)}));

        road.controller->setCaptureDirectDownload(one, u"op-1"_s);
        road.controller->setUrlText(one);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        QVERIFY(!road.starts.first().startQueued);
        QTRY_COMPARE(popup.results.size(), 1);
        QVERIFY(popup.results.first().started());
        QCOMPARE(popup.results.first().operationId.value_or(QString()), u"op-1"_s);
        QCOMPARE(popup.results.first().sourceUrl.value_or(QString()), one);
        QCOMPARE(popup.results.first().filename, u"Title of one.mp4"_s);
        QCOMPARE(popup.originated.size(), 1);
        QCOMPARE(popup.originated.first().first, u"op-1"_s);
        QTRY_VERIFY(!road.controller->isBusy());

        road.controller->setUrlText(two);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 2);
        QVERIFY(road.starts.last().startQueued);
        QCOMPARE(popup.results.size(), 1);
    }

    // A token for a URL that was canonicalised differently is an ordinary request.
    void mismatchedDirectTokenFallsThrough() {
        PopupRecord popup;
        FakeRoad road([&popup](FakeIntakePorts& services) { popup.bind(services); });
        road.fixture.settings.autoStartDownloads = false;
        const QString url = u"https://example.com/one.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setCaptureDirectDownload(u"https://example.com/other.mp4"_s, u"op-2"_s);
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        QVERIFY(road.starts.first().startQueued);
        QTRY_VERIFY(!road.controller->isBusy());
        QVERIFY(popup.results.isEmpty());
    }

    // "More options" asks even for a single quality and a stale token URL.
    void moreOptionsAlwaysOpensTheSheet() {
        FakeRoad road;
        const QString url = u"https://example.com/one.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setCaptureMoreOptions(u"https://EXAMPLE.com/one.mp4?utm_source=x"_s);
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.prompter->sheetsOpened, 1);
        QTRY_VERIFY(!road.controller->isBusy());
        QVERIFY(road.starts.isEmpty());
    }

    // Automatic mode takes the remembered profile; the post's outputs are
    // created held and deferred, each under the post's own quality.
    void tiktokAutoStartsTheProfileOutputs() {
        FakeRoad road(videoAndAudioProfile());
        road.media.insert(kPost, tiktokPost());
        road.controller->setUrlText(kPost);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 2);
        QCOMPARE(road.starts[0].quality.encryptedUrl, u"gallerydl:tiktok:video:hd"_s);
        QCOMPARE(road.starts[1].quality.encryptedUrl, u"gallerydl:tiktok:audio"_s);
        QVERIFY(road.starts[0].startQueued && road.starts[1].startQueued);
        QTRY_VERIFY(road.notices->toastKeys().contains(u"home.startedDownloading.other"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        QCOMPARE(road.prompter->sheetsOpened, 0);
        QCOMPARE(road.prompter->tiktokPostDialogs, 0);
        // Both outputs are filed under the one post.
        const auto identity = road.starts[0].sourceIdentity;
        QVERIFY(identity);
        QCOMPARE(identity->sourceKind, u"tiktok_post"_s);
        QCOMPARE(identity->sourceId, std::optional(u"7300000000000000001"_s));
        QVERIFY(identity->sourceSelectionId.startsWith(u"tiktok_post_"_s));
        QCOMPARE(identity->sourceCollectionUrl, kPost);
        QCOMPARE(road.starts[1].sourceIdentity, identity);
        // A start from the header belongs to no playlist.
        QCOMPARE(road.starts[0].playlistPlacement, std::nullopt);

        // Downloading the post again makes a selection of its own.
        QTRY_VERIFY(!road.controller->isBusy());
        road.controller->setUrlText(kPost);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 4);
        QVERIFY(road.starts[2].sourceIdentity);
        QVERIFY(road.starts[2].sourceIdentity->sourceSelectionId != identity->sourceSelectionId);
        QCOMPARE(road.starts[3].sourceIdentity, road.starts[2].sourceIdentity);
    }

    // The toast of several started downloads names the count in the form the
    // language's plural rules give it, not a word for "files" glued to it.
    void startedToastTakesTheLanguagesPluralForm_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << u"en"_s << u"home.startedDownloading.other"_s << u"Started downloading 2 files"_s;
        QTest::newRow("ru") << u"ru"_s << u"home.startedDownloading.few"_s << u"Начали загружаться 2 файла"_s;
        QTest::newRow("ar") << u"ar"_s << u"home.startedDownloading.two"_s << u"بدأ تنزيل ملفين"_s;
    }

    void startedToastTakesTheLanguagesPluralForm() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const MemoryStore preferences = makeMemoryStore();
        const auto texts = std::make_shared<l10n::TranslationService>(
            l10n::translationFolderReader(l10n::bundledTranslationsFolder()), preferences.store);
        waitTask(texts->initialise(code));
        const QLocale before;
        QLocale::setDefault(QLocale(code));
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        FakeRoad road(videoAndAudioProfile([texts](const QString& k) { return texts->translate(k); }));
        road.media.insert(kPost, tiktokPost());
        road.controller->setUrlText(kPost);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_VERIFY(road.notices->toastKeys().contains(key));
        const auto shown = std::find_if(road.notices->toasts.cbegin(), road.notices->toasts.cend(),
                                        [&key](const RecordingNotices::Shown& toast) { return toast.key == key; });
        l10n::NamedArgs named;
        for (auto it = shown->arguments.cbegin(); it != shown->arguments.cend(); ++it)
            named.append({it.key(), it.value()});
        QCOMPARE(texts->translate(key, {}, named), text);
    }

    void tiktokManualAsksForOutputs() {
        FakeRoad road;
        road.preset.useManualMode = true;
        VideoInfo photosOnly = media(kPost, {typed(u"HD video"_s, u"gallerydl:tiktok:video:hd"_s, MediaType::video)});
        road.media.insert(kPost, photosOnly);
        TikTokDownloadOptions photos;
        photos.hdVideo = false;
        road.prompter->tiktokPostChooser = [photos](const QString&) { return std::optional(photos); };
        road.controller->setUrlText(kPost);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.prompter->tiktokPostDialogs, 1);
        QTRY_VERIFY(road.notices->toastKeys().contains(u"tiktokDownload.outputsUnavailableChooseAgain"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        QTRY_VERIFY(!road.controller->isBusy());
        QVERIFY(road.starts.isEmpty());
        QCOMPARE(road.prompter->sheetsOpened, 0);
    }

    // Single media in automatic mode goes to a one-item source execution.
    void headerHandsSingleMediaToAnExecution() {
        const auto executions = std::make_shared<RecordingExecutionAcceptor>();
        const QList<SourceBrowseDownloadSubmission>& accepted = executions->sources;
        FakeRoad road([&](FakeIntakePorts& services) { services.executions = executions; });
        road.controller->setUrlText(u"https://youtu.be/dQw4w9WgXcQ?t=3"_s);
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(accepted.size(), 1);
        const SourceBrowseDownloadSubmission& submission = accepted.first();
        QCOMPARE(submission.selection.size(), 1);
        QCOMPARE(submission.selection.first().url, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);
        QCOMPARE(submission.selection.first().key.canonicalMediaId, u"dQw4w9WgXcQ"_s);
        QVERIFY(submission.result.kind == SourceKind::singleMedia);
        QCOMPARE(submission.result.totalCount, std::optional<int>(1));
        QCOMPARE(submission.preset.saveLocation, std::optional<QString>(road.fixture.settings.downloadPath));
        // The header empties its own field, and only while it still holds the started text.
        QCOMPARE(executions->clearsInput, QList<bool>{false});
        QVERIFY(road.controller->urlText().isEmpty());
        QCOMPARE(road.reported,
                 (QList<HomeStartEvent>{HomeStartEvent::foregroundBegun, HomeStartEvent::submissionAccepted}));
        QVERIFY(road.extractions.isEmpty());

        // Manual mode and lists of links keep their own roads.
        road.preset.useManualMode = true;
        const QString url = u"https://example.com/one.mp4"_s;
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.extractions.size(), 1);
        QCOMPARE(accepted.size(), 1);
    }

    // The link the header normalised and checked is the one its execution
    // starts, with the platform its classification found.
    void theHeaderHandsOverTheLinkItNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("around spaces") << u"  https://vimeo.com/123456  "_s;
        QTest::newRow("without a scheme") << u"vimeo.com/123456"_s;
        QTest::newRow("inside a sentence") << u"look https://vimeo.com/123456 here"_s;
    }
    void theHeaderHandsOverTheLinkItNormalised() {
        QFETCH(QString, typed);
        const auto executions = std::make_shared<RecordingExecutionAcceptor>();
        FakeRoad road([&](FakeIntakePorts& services) { services.executions = executions; });
        road.controller->setUrlText(typed);
        waitTask(road.controller->startDownloadFromHeader());
        QCOMPARE(executions->sources.size(), 1);
        const SourceBrowseDownloadSubmission& submission = executions->sources.first();
        const QString link = u"https://vimeo.com/123456"_s;
        QCOMPARE(submission.result.sourceUrl, link);
        QCOMPARE(submission.selection.first().url, link);
        QCOMPARE(submission.selection.first().key.canonicalMediaId, u"url:"_s + link);
        QVERIFY(submission.result.platform == VideoPlatform::vimeo);
        QVERIFY(road.extractions.isEmpty());
    }

    // A refused submission began, and nothing more: the field keeps its text.
    void aRefusedHeroSubmissionOnlyBegins() {
        const auto executions = std::make_shared<RecordingExecutionAcceptor>();
        executions->acceptsSources = false;
        FakeRoad road([&](FakeIntakePorts& services) { services.executions = executions; });
        const QString url = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        road.startFromHeader(url);
        QCOMPARE(executions->sources.size(), 1);
        QCOMPARE(road.reported, QList<HomeStartEvent>{HomeStartEvent::foregroundBegun});
        QCOMPARE(road.controller->urlText(), url);
    }

    // Without an execution service, the header's automatic start of
    // single media takes the ordinary road: extraction, then the start.
    void withoutExecutionsTheHeaderStartDownloads() {
        FakeRoad road;
        const QString url = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(road.extractions.size(), 1);
        QCOMPARE(road.starts.first().videoInfo.url, url);
    }

    // A sheet choice marked "remember" becomes the platform's saved choice.
    void rememberedChoiceIsSavedForThePlatform() {
        QList<PlatformQualityPreference> saved;
        FakeRoad road([&saved](FakeIntakePorts& services) {
            services.savePlatformPreference = [&saved](PlatformQualityPreference choice) -> QCoro::Task<void> {
                saved.append(choice);
                co_return;
            };
        });
        road.preset.useManualMode = true;
        const QString url = u"https://vimeo.com/123456"_s;
        road.media.insert(url, media(url, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.prompter->chooser = [](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.last()};
            config.containerFormatOverride = ContainerFormatPreference::mkv;
            config.rememberChoice = true;
            return std::optional<DownloadConfig>(config);
        };
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(saved.first().platform == VideoPlatform::vimeo);
        QCOMPARE(saved.first().qualityText, u"720p"_s);
        QCOMPARE(saved.first().containerFormat, std::optional<QString>(u"mkv"_s));
        QTRY_VERIFY(road.notices->toastKeys().contains(u"home.preferenceSaved"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
        QCOMPARE(road.starts.size(), 1);
    }

    void catalogOutputs_data() {
        QTest::addColumn<QList<GalleryDlItem>>("items");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("photo post without variants")
            << QList<GalleryDlItem>{item(1, u"jpg"_s), item(2, u"mp3"_s), item(3, u"png"_s)}
            << uR"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":true})"_s
            << QStringList{u"gallerydl:tiktok:photo:1=Photo 1"_s, u"gallerydl:tiktok:photo:2=Photo 2"_s};
        QTest::newRow("hd falls back to the preferred video")
            << QList<GalleryDlItem>{item(1, u"mp4"_s, TikTokMediaSelector::sdVideoNoWatermark), item(2, u"webm"_s)}
            << uR"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":false})"_s
            << QStringList{u"gallerydl:tiktok:video:sd=SD video"_s};
        QTest::newRow("variants in output order")
            << QList<GalleryDlItem>{item(1, u"mp3"_s, TikTokMediaSelector::originalAudio),
                                    item(2, u"mp4"_s, TikTokMediaSelector::videoWithWatermark),
                                    item(3, u"mp4"_s, TikTokMediaSelector::hdVideoNoWatermark),
                                    item(4, u"jpg"_s, TikTokMediaSelector::photo, 1)}
            << uR"({"kind":"tiktok_outputs","hdVideo":true,"watermarkedVideo":true,"mp3Audio":true,"photos":true})"_s
            << QStringList{u"gallerydl:tiktok:video:hd=HD video"_s, u"gallerydl:tiktok:video:watermark=Video with watermark"_s,
                           u"gallerydl:tiktok:audio=MP3 audio"_s, u"gallerydl:tiktok:photo:1=Photo 1"_s};
        QTest::newRow("no video at all")
            << QList<GalleryDlItem>{item(1, u"m4a"_s)}
            << uR"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":false})"_s << QStringList{};
    }
    void catalogOutputs() {
        QFETCH(QList<GalleryDlItem>, items);
        QFETCH(QString, options);
        QFETCH(QStringList, expected);
        GalleryDlInfo catalog;
        catalog.category = u"tiktok"_s;
        catalog.items = items;
        const auto chosen =
            TikTokCatalogOutputs::selectItems(catalog, *TikTokDownloadOptions::tryFromJson(parseJsonLenient(options.toUtf8())));
        QCOMPARE(keysOf(catalog, chosen), expected);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TikTokCatalogOutputs::qualityKey(catalog, item(9, u"jpg"_s)));
    }

    void postTitleFallsBack() {
        GalleryDlInfo catalog;
        catalog.title = u"  "_s;
        VideoPreview preview;
        preview.title = u" Preview title "_s;
        QCOMPARE(TikTokCatalogOutputs::postInfo(kPost, catalog, preview, {}).title, u"Preview title"_s);
        preview.title = u" "_s;
        QCOMPARE(TikTokCatalogOutputs::postInfo(kPost, catalog, preview, {}).title, u"TikTok post"_s);
        catalog.title = u"Catalog title"_s;
        const VideoInfo info = TikTokCatalogOutputs::postInfo(kPost, catalog, preview, {});
        QCOMPARE(info.title, u"Catalog title"_s);
        QCOMPARE(info.downloadMethod, u"gallerydl"_s);
        QCOMPARE(info.platform, std::optional<QString>(u"tiktok"_s));
    }

    void executionItemStartsEveryOutput() {
        ExecutionRoad execution;
        execution.catalog.items = {item(1, u"mp4"_s, TikTokMediaSelector::hdVideoNoWatermark),
                                   item(2, u"mp4"_s, TikTokMediaSelector::sdVideoNoWatermark),
                                   item(3, u"mp3"_s, TikTokMediaSelector::originalAudio)};
        execution.catalog.items[0].filesize = 2048;
        const PlaylistMaterializationResult result = execution.materialize(kHdSdAudio);
        QVERIFY(result.outcome == PlaylistMaterializationOutcome::queued);
        QCOMPARE(result.linkedDownloadIds().size(), 3);
        const auto& starts = execution.road->starts;
        QCOMPARE(starts.size(), 3);
        QCOMPARE(starts[0].quality.encryptedUrl, u"gallerydl:tiktok:video:hd"_s);
        QCOMPARE(starts[0].quality.size, u"2048 bytes"_s);
        QVERIFY(starts[2].quality.mediaType == MediaType::audio);
        QCOMPARE(starts[0].videoInfo.downloadMethod, u"gallerydl"_s);
        QVERIFY(starts[0].sourceIdentity && starts[0].sourceIdentity->sourceKind == u"tiktok_post"_s);
        QCOMPARE(starts[1].sourceIdentity, starts[0].sourceIdentity);
        QCOMPARE(starts[2].sourceIdentity, starts[0].sourceIdentity);
        // Every output joins the execution's group at the item's place.
        const PlaylistPlacement placement{u"exec_group"_s, 3, u"someone"_s};
        for (const StartDownloadRequest& start : starts)
            QCOMPARE(start.playlistPlacement, std::optional(placement));
        QCOMPARE(execution.remembered, QStringList{kPost});
        QVERIFY(execution.cancelled.isEmpty());
    }

    // A post gets all its outputs or none.
    void failedOutputDiscardsTheStartedOnes() {
        ExecutionRoad execution;
        execution.catalog.items = {item(1, u"mp4"_s, TikTokMediaSelector::hdVideoNoWatermark),
                                   item(2, u"mp4"_s, TikTokMediaSelector::sdVideoNoWatermark),
                                   item(3, u"mp3"_s, TikTokMediaSelector::originalAudio)};
        execution.failOnStart = 2;
        const PlaylistMaterializationResult result = execution.materialize(kHdSdAudio);
        QVERIFY(result.outcome == PlaylistMaterializationOutcome::failed);
        QVERIFY(result.errorMessage && result.errorMessage->contains(u"disk went away"_s));
        QCOMPARE(execution.startCalls, 2);
        const qint64 first = execution.road->fixture.store->rows.first().id;
        QCOMPARE(execution.cancelled, QList<qint64>{first});
        QCOMPARE(execution.purged, QList<qint64>{first});
    }

    void executionItemWithoutOutputsOrOptions() {
        ExecutionRoad execution;
        execution.catalog.items = {item(1, u"jpg"_s)};
        const PlaylistMaterializationResult skipped = execution.materialize(
            uR"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":false})"_s);
        QVERIFY(skipped.outcome == PlaylistMaterializationOutcome::skipped);
        QVERIFY(execution.road->starts.isEmpty());

        const PlaylistMaterializationResult unreadable = execution.materialize(u"[1,2]"_s);
        QVERIFY(unreadable.outcome == PlaylistMaterializationOutcome::failed);
        QCOMPARE(unreadable.errorMessage,
                 std::optional<QString>(u"TikTok download options are unavailable. Please try this item again."_s));
    }
};

KORVEL_TEST_CLASS(CaptureAndTikTokTest);
#include "tst_capture_and_tiktok.moc"
