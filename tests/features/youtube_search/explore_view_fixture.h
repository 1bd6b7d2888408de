/*
 * ViewFixture wires real notifiers to in-memory fakes and hands both to an ExploreDestination,
 * which the QML scene receives as its destination property. A test steers the screen through the
 * fakes' public fields and reads back what they recorded. Searches, details and the URL field's
 * extraction can be paused by a hold object; renaming that object lets them go on. The notifiers
 * that need time share one manual clock and its timer source.
 */
#pragma once

// The Explore screen over fakes that answer at once: its searches, details,
// discovery lists, downloads, browser and following, with the scene that
// shows it alone, light or dark, mirrored for a right-to-left language.
#include "core/errors/app_exception.h"
#include "core/l10n/translation_lookups.h"
#include "core/network/state_cell.h"
#include "core/platform/clock.h"
#include "core/services/analytics/usage_events.h"
#include "core/ui/app_snack_bar.h"
#include "core/utils/format/recent_searches_service.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "explore_channel_fakes.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/explore_destination.h"
#include "features/youtube_search/presentation/explore_video_preview.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "memory_list_store.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"

#include <QByteArray>
#include <QCoroSignal>
#include <QPointer>

namespace korvel::test::explore_view {

using namespace Qt::Literals::StringLiterals;

using ViewResults = QList<YouTubeSearchResult>;

// Both required properties must be given when the scene is created. Theme is shared by the scenes
// of a process, so each one sets the brightness itself when it completes, for light as well as
// dark, and does not inherit what the scene before it left. Animations are turned off there too.
inline const QByteArray kExploreScene = R"(
import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.YouTubeSearch
Rectangle {
    id: root
    required property bool dark
    required property QtObject destination
    property int section: 0
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    YouTubeExploreScreen { anchors.fill: parent; destination: root.destination; section: root.section }
}
)";

// The number is padded to seven digits, so the id has eleven characters like a real video id. Clip
// 2 becomes clip0000002, lasts 5 seconds and has 2400 views; ViewDetails looks for exactly that id
// at the end of an address.
inline YouTubeSearchResult clip(int n) {
    YouTubeSearchResult result;
    result.id = u"clip%1"_s.arg(n, 7, 10, QChar(u'0'));
    result.title = u"Local clip number %1"_s.arg(n);
    result.channel = u"Loopback channel"_s;
    result.url = u"https://www.youtube.com/watch?v="_s + result.id;
    result.durationSeconds = 3 + n;
    result.viewCount = 1200 * n;
    return result;
}

// One id serves as result id and channel id, and one title as title and channel name. Duration and
// view count are not set.
inline YouTubeSearchResult viewChannel(const QString& id, const QString& title, const QString& url,
                                  const QString& description) {
    YouTubeSearchResult result;
    result.id = id;
    result.channelId = id;
    result.title = title;
    result.channel = title;
    result.url = url;
    result.description = description;
    return result;
}

// Built from the address alone, so two results with the same address share a key.
inline QString cardKey(const YouTubeSearchResult& result) {
    return u"yt_sheet_"_s + result.url;
}

// The list is taken by value, so the task owns its copy and later changes to the caller's list do
// not reach it. It finishes without waiting.
inline QCoro::Task<ViewResults> listed(ViewResults results) {
    co_return results;
}

// The query, count and proxy are ignored: what a search finds depends only on the fields below.
class ViewSearches final : public YouTubeSearchSources {
public:
    // Clip 2 is among them, so a search also offers the one video whose details fail.
    ViewResults found{clip(1), clip(2), clip(3)};
    // While `hold` is set, searches wait for its name to change (a signal of
    // a plain object's own); `failure` fails them.
    QPointer<QObject> hold;
    std::optional<QString> failure;
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    // Not a coroutine itself: it copies the fields into a static one. A search already waiting
    // therefore keeps the results and failure set when it began, and does not touch this object
    // again.
    QCoro::Task<Result<ViewResults>> search(QString, int, std::optional<QString>) override {
        return answer(found, failure, hold);
    }
    // Neither `hold` nor `failure` applies here; a channel search succeeds at once with an empty
    // list.
    QCoro::Task<Result<ViewResults>> searchChannels(QString, int, std::optional<QString>) override {
        co_return Result<ViewResults>::success(ViewResults{});
    }
    // Fails each time. Channel pages that a test wants to answer come from the fixture's `pages`.
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override {
        co_return Result<ChannelInfo>::failure(PlainException(u"none"_s));
    }

private:
    static QCoro::Task<Result<ViewResults>> answer(ViewResults found, std::optional<QString> failure,
                                                   QPointer<QObject> hold) {
        // The pointer is null when no hold was set or its object is already gone, and then nothing
        // waits. Qt emits the signal only when the name really changes, so setting the same name
        // again releases nothing.
        if (hold)
            co_await qCoro(hold.data(), &QObject::objectNameChanged);
        // Checked after the wait, so a held search shows its loading state first and fails only on
        // release.
        if (failure)
            co_return Result<ViewResults>::failure(PlainException(*failure));
        co_return Result<ViewResults>::success(found);
    }
};

// Details that fail for clip 2 and otherwise list an H.264 picture of each
// height and the sound-only formats, once `hold` (while it is set) changes
// its name.
class ViewDetails final : public ExploreDetailSource {
public:
    // The order decides the format ids: with these values the pictures get 0, 1 and 2, and the
    // sounds below go on with audio3 and audio4.
    QList<int> heights{1080, 720, 360};
    QList<double> soundBitrates{130, 64};
    QPointer<QObject> hold;
    std::optional<QString> cookiesFromBrowser() override { return std::nullopt; }
    QStringList cookiesFromBrowserFallbackChain() override { return {}; }
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    // As with the searches, the fields are copied when the call is made, so heights and bitrates
    // must be set before the details are asked for.
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions) override {
        return answer(url, heights, soundBitrates, hold);
    }

private:
    static QCoro::Task<YtDlpVideoInfo> answer(QString url, QList<int> heights, QList<double> soundBitrates,
                                              QPointer<QObject> hold) {
        if (hold)
            co_await qCoro(hold.data(), &QObject::objectNameChanged);
        // Matches the address clip(2) builds. The failure is thrown, not returned as a Result, and
        // reaches whoever awaits the task; it too comes only after the hold.
        if (url.endsWith(u"clip0000002"_s))
            throw YtDlpException(YtDlpErrorType::notFound, u"Video unavailable"_s);
        YtDlpVideoInfo info;
        info.uploadDate = QDate(2024, 3, 5);
        for (const int height : heights) {
            YtDlpFormat format;
            // The number of formats so far is the id, taken before this one is appended, so ids do
            // not repeat.
            format.formatId = QString::number(info.formats.size());
            format.ext = u"mp4"_s;
            format.height = height;
            format.vcodec = u"avc1.64001f"_s;
            // yt-dlp writes "none" for a codec that is absent, which makes this a picture without
            // sound. The sound formats below use the same mark for vcodec.
            format.acodec = u"none"_s;
            format.fps = 30;
            // Rate and size grow with the height, so the formats can be told apart: 1080 gives a
            // rate of 2700 and a size of 43,200,000, 360 gives 900 and 14,400,000.
            format.tbr = height * 2.5;
            format.fileSize = qint64(height) * 40'000;
            info.formats.append(format);
        }
        for (const double tbr : soundBitrates) {
            YtDlpFormat format;
            format.formatId = u"audio"_s + QString::number(info.formats.size());
            format.ext = u"m4a"_s;
            format.vcodec = u"none"_s;
            format.acodec = u"mp4a.40.2"_s;
            // A bitrate of 130 gives the note 130k and a size of 3,120,000. The height is left
            // unset.
            format.formatNote = u"%1k"_s.arg(tbr);
            format.tbr = tbr;
            format.fileSize = qint64(tbr * 24'000);
            info.formats.append(format);
        }
        co_return info;
    }
};

// Lists that answer at once: trending as the test set it, the mixed feed
// empty, a category with its two first clips.
class ViewDiscovery final : public ExploreDiscoverySources {
public:
    // Empty until filled; the ViewFixture constructor puts six clips in.
    ViewResults trendingVideos;
    // Counts calls of trending() only; reload() leaves it alone.
    int trendingAsked = 0;
    // One cell for the life of this object, handed out by each chosenCategory() call, so a choice
    // written through one holder is seen by the others.
    std::shared_ptr<StateCell<std::optional<QString>>> chosen =
        std::make_shared<StateCell<std::optional<QString>>>();
    // Each call makes a new value over a copy of the list as it is now. A test that changes
    // trendingVideos sees the change only in a list asked for afterwards.
    std::shared_ptr<AsyncValue<ViewResults>> trending() override {
        ++trendingAsked;
        return std::make_shared<AsyncValue<ViewResults>>(listed(trendingVideos));
    }
    std::shared_ptr<AsyncValue<ViewResults>> mixedFeed() override {
        return std::make_shared<AsyncValue<ViewResults>>(listed({}));
    }
    // The category's name is ignored, so all categories look the same. mid() copes with a shorter
    // list: one trending clip gives one, none gives none.
    std::shared_ptr<AsyncValue<ViewResults>> category(const QString&) override {
        return std::make_shared<AsyncValue<ViewResults>>(listed(trendingVideos.mid(0, 2)));
    }
    // Does nothing: values handed out before stay as they are.
    void reload(const std::optional<QString>&) override {}
    std::shared_ptr<StateCell<std::optional<QString>>> chosenCategory() override { return chosen; }
};

// The URL field's extraction: it waits for `hold` to change its name, then
// fails, so nothing is left to hand over.
inline QCoro::Task<Result<VideoInfo>> heldExtraction(QPointer<QObject> hold) {
    // Without a hold the extraction fails at once.
    if (hold)
        co_await qCoro(hold.data(), &QObject::objectNameChanged);
    co_return Result<VideoInfo>::failure(PlainException(u"held"_s));
}

// Keeps the addresses in the order they were asked for, repeats included, and starts no download.
class CountedDownloads final : public ExploreDownloadHost {
public:
    QStringList urls;
    void download(const QString& url) override { urls << url; }
};

// Reports success for each address, so callers take the path where the browser did open.
class RecordingBrowser final : public ExternalBrowser {
public:
    QList<QUrl> opened;
    QCoro::Task<bool> open(QUrl url) override {
        opened << url;
        co_return true;
    }
};

// Drops the events, so nothing a test does is counted.
class NoUsage final : public UsageEvents {
public:
    void track(const QString&, const QVariantMap&) override {}
};
// A source search is swallowed without an answer, and the clipboard reads as having no text.
class NoFinder final : public ExploreScreenServices {
public:
    void findSource(QString, QPointer<QObject>) override {}
    QCoro::Task<std::optional<QString>> clipboardText() override { co_return std::nullopt; }
};

// A plain function holds the service in its own coroutine frame. The lambda that calls it is no
// coroutine, so nothing depends on that lambda's captures while a task runs.
inline QCoro::Task<std::shared_ptr<RecentSearchesService>>
viewRecent(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

// The order of the members matters. Each initializer uses members above it, and `destination`
// comes last so that it is destroyed first, while the host object and snack bar it was given by
// address still exist. Several lambdas hold `this`; the QObject member already keeps the fixture
// from being copied or moved.
struct ViewFixture {
    // A fixed noon, so that times shown or compared do not depend on the day the tests run.
    std::shared_ptr<test::ManualClock> clock =
        std::make_shared<test::ManualClock>(fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(12, 0))));
    std::shared_ptr<test::ManualTimerSource> timers = std::make_shared<test::ManualTimerSource>(clock);
    std::shared_ptr<ViewSearches> searches = std::make_shared<ViewSearches>();
    std::shared_ptr<YouTubeSearchNotifier> search = std::make_shared<YouTubeSearchNotifier>(searches, clock);
    std::shared_ptr<ViewDetails> details = std::make_shared<ViewDetails>();
    std::shared_ptr<YouTubeExploreNotifier> explore = std::make_shared<YouTubeExploreNotifier>(search, details);
    // Two suggestions made from the typed text: "cat" gives "cat compilation" and "cat sleeping".
    std::shared_ptr<AutocompleteNotifier> autocomplete = std::make_shared<AutocompleteNotifier>(
        [](QString text) -> QCoro::Task<Result<QStringList>> {
            co_return Result<QStringList>::success(
                QStringList{text + u" compilation"_s, text + u" sleeping"_s});
        },
        timers);
    // The service is made once, when the lambda is, so repeated loads see the same stored
    // searches.
    std::shared_ptr<RecentSearchesNotifier> recent = std::make_shared<RecentSearchesNotifier>(
        [service = std::make_shared<RecentSearchesService>(std::make_shared<test::MemoryListStore>())] {
            return viewRecent(service);
        });
    std::shared_ptr<CountedDownloads> downloads = std::make_shared<CountedDownloads>();
    // Read each time an extraction starts, so a test can set it after the fixture is built but
    // must do so before the address is submitted.
    QPointer<QObject> extractionHold;
    std::shared_ptr<ExtractionNotifier> extraction = std::make_shared<ExtractionNotifier>(
        [this](ExtractionRequest) { return heldExtraction(extractionHold); }, nullptr, timers, clock);
    std::shared_ptr<RecordingBrowser> browser = std::make_shared<RecordingBrowser>();
    QObject followingHost;
    std::shared_ptr<ViewDiscovery> discovery = std::make_shared<ViewDiscovery>();
    std::shared_ptr<test::MemoryFollowing> following = std::make_shared<test::MemoryFollowing>();
    std::shared_ptr<test::AnsweredChannelPages> pages = std::make_shared<test::AnsweredChannelPages>();
    AppSnackBar snackBar{clock, timers};
    ExploreScreenState::Brand brand{true, false};
    std::unique_ptr<ExploreDestination> destination;

    ViewFixture() {
        // Clips 1 to 6 trend; the first two are also what a category shows, and the first three
        // what a search finds. They are filled in before the destination exists, so no list can be
        // asked for too early.
        for (int n = 1; n <= 6; ++n)
            discovery->trendingVideos << clip(n);
        ExploreDestination::Deps deps;
        // Called for the state of a screen: the notifiers, timers and brand come from the fixture,
        // while usage, finder and the two cells are new with each call.
        deps.screenDeps = [this] {
            return ExploreScreenState::Deps{explore,
                                            autocomplete,
                                            recent,
                                            std::make_shared<NoUsage>(),
                                            std::make_shared<StateCell<std::optional<qint64>>>(),
                                            std::make_shared<StateCell<int>>(20),
                                            std::make_shared<NoFinder>(),
                                            timers,
                                            brand};
        };
        deps.explore = explore;
        deps.search = search;
        deps.discovery = discovery;
        deps.downloads = downloads;
        deps.extraction = extraction;
        deps.timers = timers;
        // Needs a result with a view count, which clip() sets: clip 2 reads "2400 views".
        deps.describe = [](const YouTubeSearchResult& result) {
            return u"%1 views"_s.arg(*result.viewCount);
        };
        // Gives back the key itself, so texts looked up this way can be checked by key whatever
        // the language.
        deps.tr = [](const QString& key) { return key; };
        deps.following = &followingHost;
        deps.browser = browser;
        deps.followingSource = following;
        deps.toasts = std::make_shared<test::FixedSnackBarHost>(&snackBar);
        deps.namedTr = l10n::namedTranslationLookup();
        deps.channelPages = pages;
        destination = std::make_unique<ExploreDestination>(std::move(deps));
    }
};

} // namespace korvel::test::explore_view
