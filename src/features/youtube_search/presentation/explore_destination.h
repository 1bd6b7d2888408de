#pragma once

#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "features/youtube_search/presentation/discovery_section.h"
#include "features/youtube_search/presentation/download_action_guard.h"
#include "features/youtube_search/presentation/explore_channel_following.h"
#include "features/youtube_search/presentation/explore_screen_state.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class ExploreChannelPanel;
class ExternalBrowser;
class ExtractionNotifier;
class WebViewEnvironmentService;
class YouTubeExploreNotifier;
class YouTubeSearchNotifier;
class YouTubeSearchSources;

// Where the Explore screen hands a video to download: the home screen's
// URL field, which starts it.
class ExploreDownloadHost {
public:
    virtual ~ExploreDownloadHost() = default;
    virtual void download(const QString& url) = 0;
};

// The discovery page's lists, each shared until it is reloaded.
class ExploreDiscoverySources {
public:
    using Results = QList<YouTubeSearchResult>;
    virtual ~ExploreDiscoverySources() = default;
    virtual std::shared_ptr<AsyncValue<Results>> trending() = 0;
    virtual std::shared_ptr<AsyncValue<Results>> mixedFeed() = 0;
    virtual std::shared_ptr<AsyncValue<Results>> category(const QString& label) = 0;
    // Drops the category's list, or with none the mixed feed and trending, so
    // the next read loads them again.
    virtual void reload(const std::optional<QString>& category) = 0;
    // The category chosen on the page; it outlives the screen.
    virtual std::shared_ptr<StateCell<std::optional<QString>>> chosenCategory() = 0;
};

// The Explore and Following destinations' host in a brand with Explore: it
// makes each screen's state, lists the discovery page's trending videos and
// the search's results, shows the selected video's details and starts
// downloads, one per press within the guard's window.
class ExploreDestination final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QObject* following READ following CONSTANT)
    Q_PROPERTY(QObject* trending READ trending CONSTANT)
    Q_PROPERTY(QObject* results READ results CONSTANT)
    // The video section: "loading", "list", "topics", "error" or "noVideos".
    Q_PROPERTY(QString discoveryView READ discoveryView NOTIFY changed)
    // A text key, or the chosen category's label when discoveryTitleIsKey is false.
    Q_PROPERTY(QString discoveryTitle READ discoveryTitle NOTIFY changed)
    Q_PROPERTY(bool discoveryTitleIsKey READ discoveryTitleIsKey NOTIFY changed)
    Q_PROPERTY(bool discoveryRefreshing READ discoveryRefreshing NOTIFY changed)
    // {label, key, selected} for each category chip; {query, key} for each topic chip.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QVariantList topics READ topics CONSTANT)
    // "loading", "list", "empty" or "error".
    Q_PROPERTY(QString resultsView READ resultsView NOTIFY changed)
    Q_PROPERTY(QString resultsError READ resultsError NOTIFY changed)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
    // {key, icon, labelKey, active, titleKey, choiceKeys, selected} for each filter chip.
    Q_PROPERTY(QVariantList filterChips READ filterChips NOTIFY changed)
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY changed)
    // "none", "channel", "loading", "failed" or "shown"; a failure's reason stays in the log.
    Q_PROPERTY(QString detailView READ detailView NOTIFY changed)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(QString selectedUrl READ selectedUrl NOTIFY changed)
    // The channel and the views, joined; the duration's badge.
    Q_PROPERTY(QString selectedByline READ selectedByline NOTIFY changed)
    Q_PROPERTY(QString selectedDuration READ selectedDuration NOTIFY changed)
    // The thumbnail's addresses, largest first; the second is the fallback's.
    Q_PROPERTY(QStringList selectedThumbnails READ selectedThumbnails NOTIFY changed)
    // The extraction's bitrate, sound codec and frame rate or date, joined.
    Q_PROPERTY(QString detailFacts READ detailFacts NOTIFY changed)
    // {title, detail, best} for each offered quality.
    Q_PROPERTY(QVariantList videoQualities READ videoQualities NOTIFY changed)
    Q_PROPERTY(QVariantList audioQualities READ audioQualities NOTIFY changed)
    // The selected video's download is being prepared: within the guard's
    // window, or while the URL field extracts its address.
    Q_PROPERTY(bool downloadBusy READ downloadBusy NOTIFY changed)
    // A follow runs somewhere in Following: every follow button waits.
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY changed)
    // Changes whenever a channel card's follow button may read differently.
    Q_PROPERTY(int followRevision READ followRevision NOTIFY changed)
public:
    using Results = QList<YouTubeSearchResult>;
    using MakeScreenDeps = std::function<ExploreScreenState::Deps()>;
    struct Deps {
        MakeScreenDeps screenDeps;
        std::shared_ptr<YouTubeExploreNotifier> explore;
        std::shared_ptr<YouTubeSearchNotifier> search;
        std::shared_ptr<ExploreDiscoverySources> discovery;
        std::shared_ptr<ExploreDownloadHost> downloads;
        // The URL field's extraction, which the selected video may be in.
        std::shared_ptr<ExtractionNotifier> extraction;
        std::shared_ptr<TimerSource> timers;
        YouTubeResultListModel::Describe describe;
        TextLookup tr;
        // The Following workspace's host, for the Following tab.
        QObject* following = nullptr;
        // The preview's web view profile (none: the preview offers the
        // desktop's browser only) and that browser.
        std::shared_ptr<WebViewEnvironmentService> webViews;
        std::shared_ptr<ExternalBrowser> browser;
        // The channel cards' and the channel panel's follows, their toasts
        // and the channel pages the panel reads.
        std::shared_ptr<ExploreFollowingSource> followingSource;
        std::shared_ptr<const SnackBarHost> toasts;
        NamedTextLookup namedTr;
        std::shared_ptr<YouTubeSearchSources> channelPages;
    };
    explicit ExploreDestination(Deps deps, QObject* parent = nullptr);
    ~ExploreDestination() override;

    QObject* following() const { return m_deps.following; }
    QObject* trending() { return &m_trending; }
    QObject* results() { return &m_results; }
    QString discoveryView() const { return m_section.view; }
    QString discoveryTitle() const { return m_section.title; }
    bool discoveryTitleIsKey() const { return m_section.titleIsKey; }
    bool discoveryRefreshing() const { return m_section.refreshing; }
    QVariantList categories() const;
    QVariantList topics() const;
    QString resultsView() const;
    QString resultsError() const;
    int resultCount() const;
    QVariantList filterChips() const;
    bool filtersActive() const;
    QString detailView() const;
    QString selectedTitle() const;
    QString selectedUrl() const;
    QString selectedByline() const;
    QString selectedDuration() const;
    QStringList selectedThumbnails() const;
    QString detailFacts() const;
    QVariantList videoQualities() const;
    QVariantList audioQualities() const;
    bool downloadBusy() const { return m_downloadBusy || m_selectedExtracting; }
    bool followBusy() const { return m_channels.busy(); }
    int followRevision() const { return m_followRevision; }

    // Owned by `view`: it ends with the view. `section` 1 opens on Following.
    Q_INVOKABLE korvel::ExploreScreenState* createScreen(QObject* view, int section);
    // Reads the discovery page's lists; a screen asks as it opens.
    Q_INVOKABLE void loadDiscovery();
    // A category chip: the chosen one again goes back to trending.
    Q_INVOKABLE void chooseCategory(const QString& label);
    // The error box's retry: the lists of the section are loaded again.
    Q_INVOKABLE void retryDiscovery();
    // `list` is "trending" or "results".
    Q_INVOKABLE void select(const QString& list, int row);
    Q_INVOKABLE void clearSelection();
    // A discovery row's press: its preview over `view`'s window.
    Q_INVOKABLE void preview(const QString& list, int row, QObject* view);
    // The detail panel's thumbnail: the selected video's preview.
    Q_INVOKABLE void previewSelected(QObject* view);
    Q_INVOKABLE void download(const QString& list, int row);
    Q_INVOKABLE void downloadSelected();
    // A channel card of `list`: whether it is followed, and its follow,
    // whose toast shows while `view` is there.
    Q_INVOKABLE bool channelFollowed(const QString& list, int row) const;
    Q_INVOKABLE void followChannel(const QString& list, int row, QObject* view);
    // The selected channel's panel; owned by `view`, it ends with the view.
    Q_INVOKABLE korvel::ExploreChannelPanel* createChannelPanel(QObject* view);
    Q_INVOKABLE void searchNearEnd();
    // A choice of a filter chip's dialog; the other filters stay.
    Q_INVOKABLE void chooseFilter(int chip, int choice);
    Q_INVOKABLE void clearFilters();

Q_SIGNALS:
    void changed();

private:
    const YouTubeSearchResult* resultAt(const QString& list, int row) const;
    void start(const QString& url);
    void openPreview(const YouTubeSearchResult& result, QObject* view);
    void follow(std::shared_ptr<AsyncValue<Results>> value, DiscoveryFeed* feed);
    QCoro::Task<> watch(std::shared_ptr<AsyncValue<Results>> value, DiscoveryFeed* feed, quint64 generation);
    void showSection();
    void followExtraction();

    Deps m_deps;
    YouTubeResultListModel m_trending;
    YouTubeResultListModel m_results;
    DiscoveryFeed m_mixed;
    DiscoveryFeed m_trendingFeed;
    DiscoveryFeed m_categoryFeed;
    DiscoverySection m_section;
    // A newer read of the lists drops the answers of the one before.
    quint64 m_generation = 0;
    DownloadActionGuard m_guard;
    bool m_downloadBusy = false;
    bool m_selectedExtracting = false;
    ExploreChannelFollowing m_channels;
    int m_followRevision = 0;
};

} // namespace korvel
