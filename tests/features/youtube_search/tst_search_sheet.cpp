#include "core/utils/format/recent_searches_service.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/youtube_search/presentation/youtube_search_sheet_model.h"
#include "memory_list_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using korvel::test::waitTask;

namespace {

YouTubeSearchResult sheetVideo(const QString& id) {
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
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<Result<Results>> search(QString query, int, std::optional<QString>) override {
        queries.append(query);
        YouTubeSearchResult channel;
        channel.id = u"UCmaker"_s;
        channel.title = u"Maker"_s;
        channel.url = u"https://www.youtube.com/channel/UCmaker"_s;
        co_return Result<Results>::success({sheetVideo(u"vid00000001"_s), channel, sheetVideo(u"vid00000002"_s)});
    }
    QCoro::Task<Result<Results>> searchChannels(QString query, int count, std::optional<QString> proxy) override {
        return search(std::move(query), count, std::move(proxy));
    }
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString, std::optional<QString>) override {
        co_return Result<ChannelInfo>::failure(PlainException(u"no channel"_s));
    }
};

QCoro::Task<std::shared_ptr<RecentSearchesService>> sheetRecents(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

QCoro::Task<Result<QStringList>> noSuggestions(QString) {
    co_return Result<QStringList>::success({});
}

QCoro::Task<TikTokAuthorSearchPage> tiktokNobody(QStringList* asked, QString query) {
    asked->append(query);
    co_return TikTokAuthorSearchPage{};
}

struct Sheet {
    std::shared_ptr<SheetSources> sources = std::make_shared<SheetSources>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<test::ManualTimerSource> timers = std::make_shared<test::ManualTimerSource>(clock);
    std::shared_ptr<YouTubeSearchNotifier> youtube = std::make_shared<YouTubeSearchNotifier>(sources, clock);
    QStringList tiktokAsked;
    std::shared_ptr<TikTokAuthorSearchNotifier> tiktok = std::make_shared<TikTokAuthorSearchNotifier>(
        [](QString query) -> QCoro::Task<QString> { co_return query; },
        [this](QString query, qint64) { return tiktokNobody(&tiktokAsked, std::move(query)); });
    std::shared_ptr<RecentSearchesNotifier> recent = std::make_shared<RecentSearchesNotifier>(
        [service = std::make_shared<RecentSearchesService>(std::make_shared<test::MemoryListStore>())] {
            return sheetRecents(service);
        });
    QStringList videos;
    QStringList channels;
    QStringList creators;
    std::unique_ptr<YouTubeSearchSheetModel> model;

    explicit Sheet(const QString& text) {
        waitTask(recent->load());
        YouTubeSearchSheetModel::Deps deps;
        deps.youtube = youtube;
        deps.tiktok = tiktok;
        deps.instagram = std::make_shared<InstagramAuthorSearchNotifier>();
        deps.autocomplete = std::make_shared<AutocompleteNotifier>(&noSuggestions, timers);
        deps.recent = recent;
        deps.callbacks.onVideoSelected = [this](QString url) {
            // The sheet has closed by then.
            QVERIFY(model->isFinished());
            videos.append(url);
        };
        deps.callbacks.onYouTubeChannelSelected = [this](QString url) { channels.append(url); };
        deps.callbacks.onTikTokAuthorSelected = [this](QString url) { creators.append(url); };
        deps.callbacks.onInstagramAuthorSelected = [this](QString url) { creators.append(url); };
        model = std::make_unique<YouTubeSearchSheetModel>(text, std::move(deps));
    }
};

} // namespace

class SearchSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opened on " cats ": the field shows cats, YouTube is searched once the
    // sheet shows, and cats becomes the newest recent term.
    void opensOnTheTrimmedText() {
        Sheet sheet(u" cats "_s);
        QCOMPARE(sheet.model->fieldText(), u"cats"_s);
        QCOMPARE(sheet.model->youtubeView(), u"start"_s);
        QVERIFY(sheet.sources->queries.isEmpty());
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
        QTRY_COMPARE(sheet.model->recentTerms(), QStringList{u"cats"_s});
        QCOMPARE(static_cast<QAbstractItemModel*>(sheet.model->results())->rowCount(), 3);
    }

    void blankTextSearchesNothing() {
        Sheet sheet(u"   "_s);
        sheet.model->begin();
        sheet.model->search();
        QCOMPARE(sheet.model->youtubeView(), u"start"_s);
        QVERIFY(sheet.sources->queries.isEmpty());
    }

    // A video closes the sheet, then hands its URL on; a channel keeps it open.
    void picks() {
        Sheet sheet(u"cats"_s);
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        sheet.model->pickResult(1);
        QCOMPARE(sheet.channels, QStringList{u"https://www.youtube.com/channel/UCmaker"_s});
        QVERIFY(!sheet.model->isFinished());
        sheet.model->pickResult(0);
        QCOMPARE(sheet.videos, QStringList{u"https://www.youtube.com/watch?v=vid00000001"_s});
        QVERIFY(sheet.model->isFinished());
        // Closed, it searches no more.
        sheet.model->chooseTerm(u"dogs"_s);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
    }

    // Switching tabs searches the new platform once; coming back keeps YouTube's results.
    void platformsKeepTheirSearches() {
        Sheet sheet(u"cats"_s);
        sheet.model->begin();
        QTRY_COMPARE(sheet.model->youtubeView(), u"list"_s);
        sheet.model->selectPlatform(YouTubeSearchSheetModel::tiktok);
        QTRY_COMPARE(sheet.model->tiktokView(), u"empty"_s);
        QCOMPARE(sheet.tiktokAsked, QStringList{u"cats"_s});
        sheet.model->selectPlatform(YouTubeSearchSheetModel::youtube);
        QCOMPARE(sheet.sources->queries, QStringList{u"cats"_s});
        sheet.model->selectPlatform(YouTubeSearchSheetModel::instagram);
        QCOMPARE(sheet.model->instagramView(), u"list"_s);
        sheet.model->pickInstagram(0);
        QCOMPARE(sheet.creators, QStringList{u"https://www.instagram.com/cats/"_s});
        QVERIFY(!sheet.model->isFinished());
        // Every tab's search counts as a recent term.
        QTRY_COMPARE(sheet.model->recentTerms(), QStringList{u"cats"_s});
        // Clearing the field clears every platform.
        sheet.model->textEdited(u" "_s);
        QCOMPARE(sheet.model->instagramView(), u"idle"_s);
        QCOMPARE(sheet.model->tiktokView(), u"idle"_s);
        QCOMPARE(sheet.youtube->state().query, QString());
    }
};

KORVEL_TEST_CLASS(SearchSheetTest);

#include "tst_search_sheet.moc"
