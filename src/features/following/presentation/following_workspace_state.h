#pragma once

#include "core/network/state_cell.h"
#include "core/providers/current_value.h"
#include "core/utils/format/formatters.h"
#include "features/following/domain/following_download_intake.h"
#include "features/following/presentation/followed_source_list_model.h"
#include "features/following/presentation/following_feed_model.h"
#include "features/following/presentation/following_source_order.h"
#include "features/following/presentation/following_watch.h"
#include "features/following/presentation/following_workspace_ports.h"
#include "features/following/presentation/watch_settings_dialog_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>

namespace korvel {

class ChannelSubscriptionNotifier;

// The Following workspace: the followed sources with their status, the feed
// of their uploads, and the commands of both panes. It keeps view state
// only: the sources, the feed and the counts come from their watches, the
// selected source and the feed limit from cells that outlive the view.
class FollowingWorkspaceState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Following destination")
    Q_PROPERTY(QObject* sources READ sources CONSTANT)
    Q_PROPERTY(QObject* feed READ feed CONSTANT)
    // "sourcesFailed", "loading", "feedFailed", "empty" or "workspace".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString sourceFilter READ sourceFilter WRITE setSourceFilter NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(int sort READ sort WRITE setSort NOTIFY changed)
    Q_PROPERTY(int schedule READ schedule NOTIFY changed)
    Q_PROPERTY(bool checkingAll READ checkingAll NOTIFY changed)
    Q_PROPERTY(bool admitting READ admitting NOTIFY changed)
    Q_PROPERTY(bool unreadOnly READ unreadOnly WRITE setUnreadOnly NOTIFY changed)
    Q_PROPERTY(bool allSources READ allSources NOTIFY changed)
    // The uploads the feed pane lists.
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    // The selected source's name; empty for all sources.
    Q_PROPERTY(QString feedTitle READ feedTitle NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool feedLoading READ feedLoading NOTIFY changed)
    Q_PROPERTY(bool moreAvailable READ moreAvailable NOTIFY changed)
    Q_PROPERTY(int visibleSelection READ visibleSelection NOTIFY changed)
    // 0 none, 1 some, 2 all of the visible uploads selected.
    Q_PROPERTY(int selectAllState READ selectAllState NOTIFY changed)
    Q_PROPERTY(bool hasVisibleUnread READ hasVisibleUnread NOTIFY changed)
    Q_PROPERTY(int downloadUnreadCount READ downloadUnreadCount NOTIFY changed)
public:
    using Feed = QList<SubscriptionDiscoveredItem>;
    struct Deps {
        std::shared_ptr<ChannelSubscriptionNotifier> notifier;
        CurrentValue<FollowingWatch<QList<SubscribedChannel>>> sources;
        CurrentValue<FollowingWatch<std::map<qint64, qint64>>> unreadCounts;
        CurrentValue<FollowingWatch<qint64>> totalUnread;
        CurrentValue<FollowingWatch<Feed>> allFeed;
        CurrentFamilyValue<FollowingWatch<Feed>, qint64> sourceFeed;
        std::shared_ptr<StateCell<std::optional<qint64>>> selection;
        std::shared_ptr<StateCell<int>> feedLimit;
        std::shared_ptr<FollowingScheduleStore> schedule;
        std::shared_ptr<FollowingWorkspaceDesktop> desktop;
        std::shared_ptr<FollowingSignIn> signIn;
        FollowingDownloadStarter admitFollowingDownload;
        NamedTextLookup tr;
        CountedTextLookup counted;
        RelativeTimeText relativeTime;
        FollowingFeedModel::DateText dateText;
        std::shared_ptr<const Clock> clock;
        std::function<WatchSettingsInputs()> watchInputs;
        // The brand files downloads into its library.
        bool libraryDestinations = false;
    };

    explicit FollowingWorkspaceState(Deps deps, QObject* parent = nullptr);
    ~FollowingWorkspaceState() override;

    QObject* sources() { return &m_sourceRows; }
    QObject* feed() { return &m_feedRows; }
    FollowedSourceListModel& sourceRows() { return m_sourceRows; }
    FollowingFeedModel& feedRows() { return m_feedRows; }
    QString body() const { return m_body; }
    QString sourceFilter() const { return m_sourceFilter; }
    void setSourceFilter(const QString& text);
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& text);
    int sort() const { return int(m_sort); }
    void setSort(int sort);
    int schedule() const { return int(m_schedule); }
    bool checkingAll() const { return m_checkingAll; }
    bool admitting() const { return m_admitting; }
    bool unreadOnly() const { return m_unreadOnly; }
    void setUnreadOnly(bool on);
    // -1 for all sources.
    qint64 selectedSourceId() const;
    bool allSources() const { return selectedSourceId() < 0; }
    int visibleCount() const { return m_feedRows.count(); }
    QString feedTitle() const;
    int unreadCount() const;
    bool feedLoading() const;
    bool moreAvailable() const;
    int visibleSelection() const;
    int selectAllState() const;
    bool hasVisibleUnread() const;
    int downloadUnreadCount() const { return int(unreadCandidates().size()); }

    // -1 selects all sources.
    Q_INVOKABLE void selectSource(qint64 sourceId);
    Q_INVOKABLE void setSchedule(int schedule);
    Q_INVOKABLE void checkNow();
    // A source row's menu item, by its FollowedSourceAction.
    Q_INVOKABLE void sourceAction(qint64 sourceId, int action);
    // After the confirmation.
    Q_INVOKABLE void unfollow(qint64 sourceId);
    Q_INVOKABLE QString sourceName(qint64 sourceId) const;
    Q_INVOKABLE QString sourceUrl(qint64 sourceId) const;
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void setItemSelected(qint64 itemId, bool selected);
    // The select-all box's new state: checked or mixed selects every visible upload.
    Q_INVOKABLE void setAllSelected(bool selected);
    Q_INVOKABLE void downloadItem(qint64 itemId);
    Q_INVOKABLE void downloadSelection();
    Q_INVOKABLE void downloadAllUnread();
    // The uploads "download recent" would take for a window of so many seconds.
    Q_INVOKABLE int recentCandidateCount(int windowSeconds) const;
    Q_INVOKABLE void downloadRecent(int windowSeconds);
    Q_INVOKABLE void markAllSeen();
    Q_INVOKABLE void copyLink(qint64 itemId);
    // The watch settings dialog's working copy for this source; the one
    // opened before ends. Null when the source is gone.
    Q_INVOKABLE korvel::WatchSettingsDialogModel* openWatchSettings(qint64 sourceId);

Q_SIGNALS:
    void changed();
    // The host's search text is to be emptied (a source was selected).
    void clearSearchRequested();
    // The host is to open a followed source's page.
    void openSourceRequested(const QString& url);

private:
    template <class T>
    struct Watched {
        std::shared_ptr<FollowingWatch<T>> watch;
        int listener = -1;
    };
    template <class T>
    void follow(Watched<T>& slot, const CurrentValue<FollowingWatch<T>>& current);
    void followFeed();
    void scheduleRefresh();
    void refresh();
    void rebuildSources();
    void rebuildFeed();
    const SubscribedChannel* sourceById(qint64 id) const;
    std::map<qint64, qint64> unreadMap() const;
    Feed visibleItems() const;
    Feed unreadCandidates() const;
    Feed recentCandidates(int windowSeconds) const;
    QString text(const QString& key, const QMap<QString, QString>& arguments = {}) const;
    QCoro::Task<> loadSchedule();
    QCoro::Task<> storeSchedule(SubscriptionScanSchedule schedule);
    QCoro::Task<> runCheckAll();
    QCoro::Task<> retrySource(SubscribedChannel source);
    QCoro::Task<> reconnectSource(SubscribedChannel source);
    QCoro::Task<> togglePaused(SubscribedChannel source);
    QCoro::Task<> runUnfollow(QString channelId);
    QCoro::Task<> admitItems(Feed items);
    QCoro::Task<> runMarkAllSeen(std::optional<qint64> sourceId, std::optional<Feed> visible);
    QCoro::Task<> runCopy(QString url);
    QCoro::Task<> storeWatchSettings(QString channelId, std::optional<SubscriptionAutoDownloadConfig> config,
                                     int lookbackHours, SubscriptionWatchMode mode);

    Deps m_deps;
    FollowedSourceListModel m_sourceRows;
    FollowingFeedModel m_feedRows;
    Watched<QList<SubscribedChannel>> m_sourcesWatch;
    Watched<std::map<qint64, qint64>> m_unreadWatch;
    Watched<qint64> m_totalWatch;
    std::shared_ptr<FollowingWatch<Feed>> m_feedWatch;
    std::optional<CurrentValue<FollowingWatch<Feed>>> m_feedCurrent;
    int m_feedListener = -1;
    std::optional<std::optional<qint64>> m_feedKey;
    bool m_refreshQueued = false;

    QString m_body = QStringLiteral("loading");
    QString m_sourceFilter;
    QString m_searchQuery;
    bool m_unreadOnly = false;
    bool m_checkingAll = false;
    bool m_admitting = false;
    QSet<qint64> m_selectedItems;
    QSet<QString> m_reconnecting;
    QSet<QString> m_checking;
    FollowingSourceSort m_sort = FollowingSourceSort::recentActivity;
    SubscriptionScanSchedule m_schedule = SubscriptionScanSchedule::hourly;
    std::optional<QList<SubscribedChannel>> m_lastSources;
    std::map<std::optional<qint64>, Feed> m_feedCache;
    std::map<std::optional<qint64>, bool> m_moreCache;
    QPointer<WatchSettingsDialogModel> m_watchSettings;
};

} // namespace korvel
