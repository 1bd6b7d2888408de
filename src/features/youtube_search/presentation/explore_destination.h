#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "features/youtube_search/presentation/download_action_guard.h"
#include "features/youtube_search/presentation/explore_screen_state.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class YouTubeExploreNotifier;
class YouTubeSearchNotifier;

// Where the Explore screen hands a video to download: the home screen's
// URL field, which starts it.
class ExploreDownloadHost {
public:
    virtual ~ExploreDownloadHost() = default;
    virtual void download(const QString& url) = 0;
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
    // "loading", "list", "empty" or "error".
    Q_PROPERTY(QString trendingView READ trendingView NOTIFY changed)
    Q_PROPERTY(QString trendingError READ trendingError NOTIFY changed)
    // "loading", "list", "empty" or "error".
    Q_PROPERTY(QString resultsView READ resultsView NOTIFY changed)
    Q_PROPERTY(QString resultsError READ resultsError NOTIFY changed)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
    // "none", "channel", "loading", "failed" or "shown".
    Q_PROPERTY(QString detailView READ detailView NOTIFY changed)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(QString selectedChannel READ selectedChannel NOTIFY changed)
    Q_PROPERTY(QString detailError READ detailError NOTIFY changed)
    Q_PROPERTY(QStringList qualityRows READ qualityRows NOTIFY changed)
    Q_PROPERTY(bool downloadBusy READ downloadBusy NOTIFY changed)
public:
    using Results = QList<YouTubeSearchResult>;
    using MakeScreenDeps = std::function<ExploreScreenState::Deps()>;
    using TrendingValue = std::function<std::shared_ptr<AsyncValue<Results>>()>;
    struct Deps {
        MakeScreenDeps screenDeps;
        std::shared_ptr<YouTubeExploreNotifier> explore;
        std::shared_ptr<YouTubeSearchNotifier> search;
        TrendingValue trending;
        std::shared_ptr<ExploreDownloadHost> downloads;
        std::shared_ptr<TimerSource> timers;
        YouTubeResultListModel::Describe describe;
        TextLookup tr;
        // The Following workspace's host, for the Following tab.
        QObject* following = nullptr;
    };
    explicit ExploreDestination(Deps deps, QObject* parent = nullptr);
    ~ExploreDestination() override;

    QObject* following() const { return m_deps.following; }
    QObject* trending() { return &m_trending; }
    QObject* results() { return &m_results; }
    QString trendingView() const;
    QString trendingError() const { return m_trendingError; }
    QString resultsView() const;
    QString resultsError() const;
    int resultCount() const;
    QString detailView() const;
    QString selectedTitle() const;
    QString selectedChannel() const;
    QString detailError() const;
    QStringList qualityRows() const;
    bool downloadBusy() const { return m_downloadBusy; }

    // Owned by `view`: it ends with the view. `section` 1 opens on Following.
    Q_INVOKABLE korvel::ExploreScreenState* createScreen(QObject* view, int section);
    // Asks the trending list once per screen; a failed list is asked again.
    Q_INVOKABLE void loadTrending();
    // `list` is "trending" or "results".
    Q_INVOKABLE void select(const QString& list, int row);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void download(const QString& list, int row);
    Q_INVOKABLE void downloadSelected();
    Q_INVOKABLE void searchNearEnd();

Q_SIGNALS:
    void changed();

private:
    const YouTubeSearchResult* resultAt(const QString& list, int row) const;
    void start(const QString& url);
    QCoro::Task<> watchTrending(std::shared_ptr<AsyncValue<Results>> value);

    Deps m_deps;
    YouTubeResultListModel m_trending;
    YouTubeResultListModel m_results;
    std::shared_ptr<AsyncValue<Results>> m_trendingValue;
    QString m_trendingError;
    DownloadActionGuard m_guard;
    bool m_downloadBusy = false;
};

} // namespace korvel
