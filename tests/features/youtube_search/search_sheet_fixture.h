/*
 * Sheet builds a YouTubeSearchSheetModel over notifiers fed by the fakes here, with a manual clock
 * and timers. Searches go from the model through a notifier to a fake, which notes the query and
 * answers. Picks and row actions come back through callbacks that append to the Sheet's lists,
 * where a test reads them. Recent searches are loaded before the model is made.
 */
#pragma once

#include "core/utils/format/recent_searches_service.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/youtube_search/presentation/youtube_search_sheet_model.h"
#include "memory_list_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QTest>

// A search sheet over notifiers of its own that answer at once: YouTube
// with two videos and a channel, TikTok with the page the test sets, and
// recent searches in memory; the picks are recorded.
namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

// The id goes into both title and address, so a picked address tells which video it was. The
// length is 61 seconds, just over a minute.
inline YouTubeSearchResult sheetVideo(const QString& id) {
    YouTubeSearchResult result;
    result.id = id;
    result.title = u"Clip "_s + id;
    result.url = u"https://www.youtube.com/watch?v="_s + id;
    result.durationSeconds = 61;
    return result;
}

// Answers every search at once with one channel and two videos; remembers the queries.
class SheetSources final : public YouTubeSearchSources {
public:
    QStringList queries;
    QStringList channelQueries;
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    // The channel stands between the two videos, so code that separates the kinds cannot rely on
    // their order. Count and proxy are ignored.
    QCoro::Task<Result<Results>> search(QString query, int, std::optional<QString>) override {
        queries.append(query);
        YouTubeSearchResult channel;
        channel.id = u"UCmaker"_s;
        channel.title = u"Maker"_s;
        channel.url = u"https://www.youtube.com/channel/UCmaker"_s;
        co_return Result<Results>::success({sheetVideo(u"vid00000001"_s), channel, sheetVideo(u"vid00000002"_s)});
    }
    // Hands over to search(), so a channel query lands in both `channelQueries` and `queries` and
    // gets the same mixed answer.
    QCoro::Task<Result<Results>> searchChannels(QString query, int count, std::optional<QString> proxy) override {
        channelQueries.append(query);
        return search(std::move(query), count, std::move(proxy));
    }
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override {
        co_return Result<ChannelInfo>::failure(PlainException(u"no channel"_s));
    }
};

inline QCoro::Task<std::shared_ptr<RecentSearchesService>> sheetRecents(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

// Succeeds with an empty list, which is not the same as a failed lookup.
inline QCoro::Task<Result<QStringList>> noSuggestions(QString) {
    co_return Result<QStringList>::success({});
}

// Works through pointers to the Sheet's members, so the page is the one set when the search runs,
// not when the notifier was made. The Sheet must outlive the search.
inline QCoro::Task<TikTokAuthorSearchPage> tiktokAnswer(QStringList* asked, const TikTokAuthorSearchPage* page,
                                                  QString query) {
    asked->append(query);
    co_return *page;
}

// `model` is the last member and so is destroyed first, before the lists its callbacks write to.
struct Sheet {
    std::shared_ptr<SheetSources> sources = std::make_shared<SheetSources>();
    std::shared_ptr<korvel::test::ManualClock> clock = std::make_shared<korvel::test::ManualClock>();
    std::shared_ptr<korvel::test::ManualTimerSource> timers = std::make_shared<korvel::test::ManualTimerSource>(clock);
    std::shared_ptr<YouTubeSearchNotifier> youtube = std::make_shared<YouTubeSearchNotifier>(sources, clock);
    QStringList tiktokAsked;
    // What every TikTok search finds; nobody at first.
    TikTokAuthorSearchPage tiktokPage;
    // The first function returns the query unchanged; the second passes it on to tiktokAnswer and
    // ignores the number beside it.
    std::shared_ptr<TikTokAuthorSearchNotifier> tiktok = std::make_shared<TikTokAuthorSearchNotifier>(
        [](QString query) -> QCoro::Task<QString> { co_return query; },
        [this](QString query, qint64) { return tiktokAnswer(&tiktokAsked, &tiktokPage, std::move(query)); });
    // The lambda keeps one service over one memory store, so searches saved earlier are still
    // there at the next load.
    std::shared_ptr<RecentSearchesNotifier> recent = std::make_shared<RecentSearchesNotifier>(
        [service = std::make_shared<RecentSearchesService>(std::make_shared<korvel::test::MemoryListStore>())] {
            return sheetRecents(service);
        });
    QStringList videos;
    QStringList channels;
    QStringList creators;
    // The row controls pressed, as "action:download id".
    QStringList actioned;
    std::unique_ptr<YouTubeSearchSheetModel> model;

    // Makes the callback for one row control: "play" pressed on download 7 appends "play:7".
    SearchResultDownloadActions::Run recording(const QString& action) {
        return [this, action](QPointer<QObject>, const DownloadEntity& download) {
            actioned.append(action + u':' + QString::number(download.id));
        };
    }

    // With `follow` and `followed`, the sheet is channel discovery.
    explicit Sheet(const QString& text, std::optional<FollowRunner::Ports> follow = std::nullopt,
                   std::shared_ptr<FollowingWatch<QList<SubscribedChannel>>> followed = {}) {
        // Waits until loading has finished, so the model starts with the recent searches ready.
        korvel::test::waitTask(recent->load());
        YouTubeSearchSheetModel::Deps deps;
        deps.youtube = youtube;
        deps.tiktok = tiktok;
        deps.instagram = std::make_shared<InstagramAuthorSearchNotifier>();
        deps.autocomplete = std::make_shared<AutocompleteNotifier>(&noSuggestions, timers);
        deps.recent = recent;
        // QVERIFY leaves the callback when it fails, so a pick reported while the sheet is still
        // open is not added to `videos`.
        deps.callbacks.onVideoSelected = [this](QString url) {
            // The sheet has closed by then.
            QVERIFY(model->isFinished());
            videos.append(url);
        };
        deps.callbacks.onYouTubeChannelSelected = [this](QString url) { channels.append(url); };
        // TikTok and Instagram picks share one list; the address has to tell them apart.
        deps.callbacks.onTikTokAuthorSelected = [this](QString url) { creators.append(url); };
        deps.callbacks.onInstagramAuthorSelected = [this](QString url) { creators.append(url); };
        // The last two actions are left empty, so nothing is recorded for them.
        deps.actions = {recording(u"play"_s), recording(u"retry"_s), recording(u"folder"_s), recording(u"copy"_s),
                        recording(u"delete"_s), {}, {}};
        deps.follow = std::move(follow);
        deps.followed = std::move(followed);
        model = std::make_unique<YouTubeSearchSheetModel>(text, std::move(deps));
    }
};

} // namespace korvel::test
