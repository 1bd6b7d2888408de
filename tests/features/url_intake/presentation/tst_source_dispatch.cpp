#include "downloads_at.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "home_road_fixture.h"
#include "recording_execution_acceptor.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <stdexcept>
#include <utility>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds the next probe until the test releases it.
class HeldProbe final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// A browse adapter whose answers the test sets.
struct FakeProbes final : SourceBrowseAdapter {
    HeldProbe* hold = nullptr;
    bool supported = true;
    bool lookupFails = false;
    bool probeFails = false;
    std::optional<SourceBrowseResult> listing;
    QStringList probed;

    bool supports(const SourceInputHint&) const override {
        if (lookupFails) {
            throw std::runtime_error("adapters not ready");
        }
        return supported;
    }
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override {
        probed.append(request.hint.rawInput);
        if (HeldProbe* held = std::exchange(hold, nullptr)) {
            co_await qCoro(held, &HeldProbe::released);
        }
        if (probeFails) {
            throw std::runtime_error("listing refused");
        }
        if (!listing) {
            co_return Result<SourceBrowseResult>::failure(PlainException(u"nothing listed"_s));
        }
        co_return Result<SourceBrowseResult>::success(*listing);
    }
};

SourceBrowseResult collection(std::optional<int> total, int entries) {
    SourceBrowseResult result;
    result.kind = SourceKind::fixedCollection;
    result.totalCount = total;
    for (int i = 0; i < entries; ++i) {
        SourceBrowseEntry entry;
        entry.position = i + 1;
        result.page.entries.append(entry);
    }
    return result;
}

// The home road with the source pickers' adapters and the execution
// services bound.
struct SourceRoad {
    std::shared_ptr<FakeProbes> probes = std::make_shared<FakeProbes>();
    std::shared_ptr<RecordingExecutionAcceptor> executions = std::make_shared<RecordingExecutionAcceptor>();
    QList<SourceBrowseDownloadSubmission>& accepted = executions->sources;
    QList<PlaylistExecutionSubmission>& playlists = executions->playlists;
    std::unique_ptr<FakeRoad> road;
    std::shared_ptr<PlaylistSheetOpenCount> sheets = std::make_shared<PlaylistSheetOpenCount>();

    // `paths` are the system's folders; none for the machine's own.
    explicit SourceRoad(bool bindFactory = true, std::shared_ptr<const PathService> paths = {}) {
        road = std::make_unique<FakeRoad>([this, bindFactory, paths](FakeIntakePorts& services) {
            services.playlistSheets = sheets;
            services.paths = paths;
            if (bindFactory) {
                const auto factory = std::make_shared<SourceProbeCoordinatorFactory>(
                    [](const QString& input) { return UrlClassifierService().classifySource(input); },
                    SourceBrowseAdapters{probes});
                services.sourceProbeFactory =
                    [factory]() -> QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> {
                    co_return factory;
                };
            }
            services.executions = executions;
        });
    }
    // A start through `startDownload`, never the header's hand-over of single media.
    void submit(const QString& text) {
        road->controller->setUrlText(text);
        waitTask(road->controller->startDownload());
        QTRY_VERIFY(!road->controller->isBusy());
    }
    QStringList extracted() const {
        QStringList urls;
        for (const auto& [url, at] : road->extractions) {
            urls.append(url);
        }
        return urls;
    }
};

const QString kChannel = u"https://www.youtube.com/@name"_s;
const QString kCreator = u"https://www.tiktok.com/@user"_s;
const QString kPlaylist = u"https://www.youtube.com/playlist?list=PL1234567890"_s;
const QString kPage = u"https://videos.example.org/clip.mp4"_s;

} // namespace

class SourceDispatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Channels and creators open their picker when an adapter lists them;
    // the picker's submission goes to the executions.
    void sourcesOpenTheirPicker_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("youtube channel") << kChannel << u"channel "_s + kChannel;
        QTest::newRow("tiktok creator") << kCreator << u"author "_s + kCreator;
    }
    void sourcesOpenTheirPicker() {
        QFETCH(QString, url);
        QFETCH(QString, dialog);
        SourceRoad source;
        SourceBrowseDownloadSubmission chosen;
        chosen.folderName = u"picked"_s;
        source.road->prompter->sourceSubmission = chosen;
        source.submit(url);
        QCOMPARE(source.road->prompter->sourceDialogs, QStringList{dialog});
        QCOMPARE(source.road->prompter->acceptedFromDialogs, QList<bool>{true});
        QCOMPARE(source.accepted.size(), 1);
        QCOMPARE(source.accepted.first().folderName, u"picked"_s);
        QVERIFY(source.extracted().isEmpty());
    }

    // Whatever no adapter takes, or a lookup that fails, is extracted like single media.
    void unlistedSourcesAreExtracted_data() {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("supports");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no adapters bound") << false << true << false;
        QTest::newRow("kind not supported") << true << false << false;
        QTest::newRow("lookup fails") << true << true << true;
    }
    void unlistedSourcesAreExtracted() {
        QFETCH(bool, bound);
        QFETCH(bool, supports);
        QFETCH(bool, fails);
        SourceRoad source(bound);
        source.probes->supported = supports;
        source.probes->lookupFails = fails;
        source.submit(kChannel);
        QVERIFY(source.road->prompter->sourceDialogs.isEmpty());
        QCOMPARE(source.extracted(), QStringList{kChannel});
    }

    // An unknown page opens the collection picker only when its probe lists
    // two media or more; otherwise it is extracted.
    void unknownPagesAreProbedForSeveralMedia_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("picker");
        QTest::newRow("two by total") << true << 2 << 0 << true;
        QTest::newRow("two entries, no total") << true << -1 << 2 << true;
        QTest::newRow("one") << true << 1 << 5 << false;
        QTest::newRow("nothing listed") << false << -1 << 0 << false;
    }
    void unknownPagesAreProbedForSeveralMedia() {
        QFETCH(bool, listed);
        QFETCH(int, total);
        QFETCH(int, entries);
        QFETCH(bool, picker);
        SourceRoad source;
        if (listed) {
            source.probes->listing = collection(total < 0 ? std::nullopt : std::optional(total), entries);
        }
        source.submit(kPage);
        QCOMPARE(source.probes->probed, QStringList{kPage});
        QCOMPARE(source.road->prompter->sourceDialogs.size(), picker ? 1 : 0);
        QCOMPARE(source.extracted().size(), picker ? 0 : 1);
        if (picker) {
            QCOMPARE(source.road->prompter->sourceSearchInitial, source.probes->listing);
        }
        // The probe's mark is cleared: the next page is probed again.
        source.submit(kPage);
        QCOMPARE(source.probes->probed.size(), 2);
    }

    // One unknown page is probed at a time: another one submitted meanwhile
    // is answered "in progress" and neither probed nor extracted. Once the
    // probe has answered (or failed), the next page is probed again.
    void oneUnknownPageIsProbedAtATime_data() {
        QTest::addColumn<bool>("probeFails");
        QTest::newRow("nothing listed") << false;
        QTest::newRow("probe fails") << true;
    }
    void oneUnknownPageIsProbedAtATime() {
        QFETCH(bool, probeFails);
        SourceRoad source;
        HeldProbe hold;
        source.probes->hold = &hold;
        source.probes->probeFails = probeFails;
        source.road->controller->setUrlText(kPage);
        auto first = source.road->controller->startDownload();
        QCOMPARE(source.probes->probed, QStringList{kPage});

        const QString other = u"https://videos.example.org/other.mp4"_s;
        source.submit(other);
        QCOMPARE(source.probes->probed, QStringList{kPage});
        QVERIFY(source.road->notices->toastKeys().contains(u"home.extractionInProgress"_s));
        QVERIFY(source.road->prompter->toasts.isEmpty());
        QVERIFY(source.extracted().isEmpty());

        Q_EMIT hold.released();
        waitTask(std::move(first));
        QTRY_VERIFY(!source.road->controller->isBusy());
        QCOMPARE(source.extracted(), QStringList{kPage});
        source.submit(other);
        QCOMPARE(source.probes->probed, (QStringList{kPage, other}));
    }

    void failedProbeFallsBackToExtraction() {
        SourceRoad source;
        source.probes->probeFails = true;
        source.submit(kPage);
        QCOMPARE(source.extracted(), QStringList{kPage});
        QVERIFY(source.road->prompter->sourceDialogs.isEmpty());
    }

    // The single-URL road takes the classification its start carried while
    // the field holds the text it was made of, and classifies afresh once
    // the field holds another. The record comes from a classifier that takes
    // every page for a known site's media: it sends the page straight to
    // extraction, where the road's own classification probes it first.
    void aCarriedClassificationHoldsForItsOwnText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("probed");
        QTest::newRow("the same text") << kPage << false;
        QTest::newRow("the same text, spaced") << u"  "_s + kPage + u"\n"_s << false;
        QTest::newRow("another text since") << u"https://videos.example.org/other.mp4"_s << true;
    }
    void aCarriedClassificationHoldsForItsOwnText() {
        QFETCH(QString, field);
        QFETCH(bool, probed);
        SourceRoad source;
        const UrlClassifierService everyPageIsVimeo(+[](const QString&) { return VideoPlatform::vimeo; });
        StartDownloadOptions options;
        options.classified = classifyLink(kPage, everyPageIsVimeo);
        QVERIFY(options.classified->kind() == SmartInputType::singleVideo);
        source.road->controller->setUrlText(field);
        waitTask(source.road->controller->startDownload(options));
        QTRY_VERIFY(!source.road->controller->isBusy());
        const QString link = field.trimmed();
        QCOMPARE(source.probes->probed, probed ? QStringList{link} : QStringList{});
        QCOMPARE(source.extracted(), QStringList{link});
    }

    // A carried channel opens the picker its carried hint names.
    void aCarriedHintChoosesThePicker() {
        SourceRoad source;
        StartDownloadOptions options;
        options.classified = classifyLink(kChannel, UrlClassifierService());
        options.classified->hint.sourceKind = SourceKind::author;
        source.road->controller->setUrlText(kChannel);
        waitTask(source.road->controller->startDownload(options));
        QTRY_VERIFY(!source.road->controller->isBusy());
        QCOMPARE(source.road->prompter->sourceDialogs, QStringList{u"author "_s + kChannel});
    }

    // A YouTube playlist from the header in automatic mode opens the sheet
    // with deferred analysis; its single video becomes a one-item execution.
    void playlistSheetSingleVideoInAutomaticMode() {
        SourceRoad source;
        PlaylistSingleVideoChoice single;
        single.url = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        single.preset = source.road->preset.currentConfig;
        source.road->prompter->playlistSingleVideo = single;
        // The sheet counts as open while it shows, and only then.
        QList<int> openSheets;
        source.road->prompter->whilePlaylistSheetShows = [&] { openSheets << source.sheets->count(); };
        source.road->controller->setUrlText(kPlaylist);
        waitTask(source.road->controller->startDownloadFromHeader());
        QTRY_VERIFY(!source.road->controller->isBusy());
        QCOMPARE(openSheets, QList<int>{1});
        QCOMPARE(source.sheets->count(), 0);
        QCOMPARE(source.road->prompter->sourceDialogs, QStringList{u"playlist "_s + kPlaylist});
        QCOMPARE(source.road->prompter->playlistDeferrals, QList<bool>{true});
        QCOMPARE(source.accepted.size(), 1);
        QCOMPARE(source.accepted.first().selection.first().url, single.url);
        QVERIFY(source.extracted().isEmpty());
    }

    // The sheet's single video saves where the header's own start would:
    // while the download folder setting holds no folder yet, into the
    // system's download folder, which the header's checks made before the
    // sheet opened, never into a folder named after the setting's text.
    void playlistSheetSingleVideoSavesIntoTheBaseFolder_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("a blank setting") << "";
        QTest::newRow("a setting of spaces") << "   ";
        QTest::newRow("a setting not resolved yet") << unresolvedDownloadPath;
    }
    void playlistSheetSingleVideoSavesIntoTheBaseFolder() {
        QFETCH(QString, setting);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString downloads = home.filePath(u"Downloads"_s);
        SourceRoad source(true, std::make_shared<DownloadsAt>(downloads));
        source.road->fixture.settings.downloadPath = setting;
        PlaylistSingleVideoChoice single;
        single.url = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        single.preset = source.road->preset.currentConfig;
        source.road->prompter->playlistSingleVideo = single;
        source.road->controller->setUrlText(kPlaylist);
        waitTask(source.road->controller->startDownloadFromHeader());
        QTRY_VERIFY(!source.road->controller->isBusy());
        QCOMPARE(source.accepted.size(), 1);
        QCOMPARE(source.accepted.first().preset.saveLocation, std::optional<QString>(downloads));
        QCOMPARE(source.accepted.first().tiktokOptions.saveLocation, std::optional<QString>(downloads));
        QVERIFY(QFileInfo(downloads).isDir());
    }

    // In manual mode the single video is started with the sheet's preset.
    void playlistSheetSingleVideoInManualMode() {
        SourceRoad source;
        source.road->preset.useManualMode = true;
        PlaylistSingleVideoChoice single;
        single.url = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        single.preset = source.road->preset.currentConfig;
        single.preset.id = u"sheet_preset"_s;
        source.road->prompter->playlistSingleVideo = single;
        source.road->media.insert(single.url, media(single.url, {quality(u"1080p"_s), quality(u"720p"_s)}));
        source.road->controller->setUrlText(kPlaylist);
        waitTask(source.road->controller->startDownloadFromHeader());
        QTRY_COMPARE(source.road->starts.size(), 1);
        QCOMPARE(source.road->prompter->playlistDeferrals, QList<bool>{false});
        QCOMPARE(source.extracted(), QStringList{single.url});
        // The sheet's preset is automatic even though the header is manual.
        QCOMPARE(source.road->prompter->sheetsOpened, 0);
        QVERIFY(source.accepted.isEmpty());
    }

    // Without playlist executions, and on other sites, a playlist is extracted.
    void playlistsWithoutASheetAreExtracted() {
        FakeRoad road;
        road.controller->setUrlText(kPlaylist);
        waitTask(road.controller->startDownload());
        QTRY_VERIFY(!road.controller->isBusy());
        QCOMPARE(road.extractions.size(), 1);

        SourceRoad source;
        const QString other = u"https://videos.example.org/watch?list=L9"_s;
        source.submit(other);
        QVERIFY(source.road->prompter->sourceDialogs.isEmpty());
        QCOMPARE(source.extracted(), QStringList{other});
    }

    // The search sheet's picks: a video lands in the field and starts from
    // there; a channel or creator opens its picker while the sheet shows.
    void searchSheetPicks_data() {
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("youtube channel") << 1 << kChannel << u"channel "_s + kChannel;
        QTest::newRow("tiktok creator") << 2 << kCreator << u"author "_s + kCreator;
        const QString profile = u"https://www.instagram.com/someone/"_s;
        QTest::newRow("instagram profile") << 3 << profile << u"author "_s + profile;
    }
    void searchSheetPicks() {
        QFETCH(int, pick);
        QFETCH(QString, url);
        QFETCH(QString, dialog);
        SourceRoad source;
        source.road->prompter->searchPick = [&](const SearchSheetCallbacks& callbacks) {
            const SearchSheetCallbacks::Pick picks[] = {callbacks.onYouTubeChannelSelected,
                                                         callbacks.onTikTokAuthorSelected,
                                                         callbacks.onInstagramAuthorSelected};
            picks[pick - 1](url);
            // Opened before the sheet closes, above it.
            QCOMPARE(source.road->prompter->sourceDialogs, QStringList{dialog});
        };
        source.submit(u"dance"_s);
        QCOMPARE(source.road->prompter->searches, QStringList{u"dance"_s});
        QCOMPARE(source.road->prompter->sourceDialogs, QStringList{dialog});
        QVERIFY(source.road->starts.isEmpty());
    }
    void searchSheetVideoStartsFromTheField() {
        SourceRoad source;
        const QString video = u"https://example.com/found.mp4"_s;
        source.road->media.insert(video, media(video, {quality(u"720p"_s)}));
        source.road->prompter->searchPick = [&](const SearchSheetCallbacks& callbacks) {
            callbacks.onVideoSelected(video);
        };
        source.submit(u"cats and dogs"_s);
        QTRY_COMPARE(source.road->starts.size(), 1);
        QCOMPARE(source.road->prompter->searches, QStringList{u"cats and dogs"_s});
        QCOMPARE(source.road->starts.first().videoInfo.url, video);
    }
    // A pick that comes after the controller was disposed does nothing.
    void searchSheetPicksAfterDisposeAreDropped() {
        SourceRoad source;
        source.submit(u"dance"_s);
        const SearchSheetCallbacks callbacks = source.road->prompter->searchCallbacks;
        source.road->controller->dispose();
        callbacks.onVideoSelected(u"https://example.com/late.mp4"_s);
        callbacks.onYouTubeChannelSelected(kChannel);
        callbacks.onTikTokAuthorSelected(kCreator);
        QCoreApplication::processEvents();
        QVERIFY(source.road->prompter->sourceDialogs.isEmpty());
        QVERIFY(source.road->starts.isEmpty());
        QVERIFY(source.road->extractions.isEmpty());
    }

    // A request without a clipboard preview fills its row from a light preview.
    void requestWithoutPreviewIsEnriched() {
        QStringList asked;
        FakeRoad road([&asked](FakeIntakePorts& services) {
            services.fetchPreview = [&asked](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
                asked.append(url);
                VideoPreview preview;
                preview.rawUrl = url;
                preview.title = u"Preview title"_s;
                preview.hasFetchedMetadata = true;
                co_return preview;
            };
        });
        QStringList titles;
        QObject::connect(&road.controller->extraction(), &StateNotifierBase::stateChanged,
                         road.controller.get(), [&titles, &road] {
                             if (const auto title = road.controller->extraction().state().provisionalTitle) {
                                 titles.append(*title);
                             }
                         });
        const QString url = u"https://example.com/one.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownload());
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(asked, QStringList{url});
        QVERIFY(titles.contains(u"Preview title"_s));
    }
};

KORVEL_TEST_CLASS(SourceDispatchTest);
#include "tst_source_dispatch.moc"
