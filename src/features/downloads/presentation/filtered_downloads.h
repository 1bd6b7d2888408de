#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/downloads/domain/state/download_filters.h"
#include "features/downloads/presentation/download_match_runner.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>
#include <memory>

namespace korvel {

class DownloadListModel;
class DownloadProgressRegistry;
class DownloadsNotifier;
class FilterNotifier;

// What the filtered list reads besides the downloads and the filter.
struct FilteredDownloadsSources {
    std::function<QSet<qint64>()> userPlaylistMemberIds;  // empty while loading
    std::function<PlaylistGroupSources()> playlistGroups; // for the playlist tab's count
    std::function<double(const DownloadEntity&)> watchFraction;
    std::shared_ptr<const Clock> clock;
    TextLookup tr;
};

// The downloads list as the views show it: the rows of the notifier through
// the current filter, with the counts of the tabs. It recomputes when the
// rows or the filter change, not on other changes of the downloads state.
// Each match runs on the runner, one at a time, and the model takes the
// result on the main thread; a new list is counted by the same match, so
// the counts shown are always those of the list the rows came from. A key
// typed or a row changed while a match runs makes its result stale: once
// it ends, the latest rows are matched (and counted, if a new list came)
// under the latest filter. Only the list first taken, and a filter on how
// far rows were watched, are matched at once on the main thread.
class FilteredDownloads final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the downloads providers")
    Q_PROPERTY(korvel::DownloadListModel* model READ model CONSTANT)
    Q_PROPERTY(QList<int> availableTabs READ availableTabs NOTIFY countsChanged)

public:
    FilteredDownloads(std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<FilterNotifier> filter,
                      std::shared_ptr<DownloadProgressRegistry> progress, FilteredDownloadsSources sources,
                      std::shared_ptr<DownloadMatchRunner> matches, QObject* parent = nullptr);
    ~FilteredDownloads() override;

    DownloadListModel* model() const { return m_model.get(); }
    // The downloads the model's rows were filtered from.
    const DownloadRecords& filteredFrom() const { return m_shownFrom; }
    QVariantMap tabCounts() const;
    QList<int> availableTabs() const;
    // Platform and status counts of the current tab.
    QMap<VideoPlatform, int> platformCounts() const;
    QMap<DownloadStatus, int> statusCounts() const;
    // The current tab's platforms, most downloads first, equal counts by
    // display name.
    QList<VideoPlatform> platformsByCount() const;
    // The current tab's platforms in the order the downloads first name them.
    const QList<VideoPlatform>& platformsInOrder() const { return m_counts.platforms.order; }
    // Recomputes after a change of what the sources read (memberships).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void countsChanged();
    // After each filtering, once the model's rows are final.
    void rowsFiltered();

private:
    void onDownloadsChanged();
    void onFilterChanged();
    // Takes the notifier's list and the playlist members to be matched and
    // counted.
    void takeList();
    // Makes the running match's result stale; true when a match runs, whose
    // end then matches the current filter again.
    bool supersedeRunningMatch();
    // The match of the current filter, counting too while the list taken
    // is not counted yet; its search cache is the match's alone until the
    // match ends.
    DownloadMatch currentMatch();
    // Hands the current filter's match to the runner.
    void startMatch();
    // The model's rows, then the counts if the match counted.
    void show(const DownloadMatchResult& result, const DownloadRecords& from);

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<FilterNotifier> m_filter;
    FilteredDownloadsSources m_sources;
    std::unique_ptr<DownloadListModel> m_model;
    DownloadRecords m_rows; // the list last taken, shared with the notifier's state
    bool m_countPending = false; // the list taken is not counted yet
    // The counts last announced and the list they are of; a change of any
    // of them is announced.
    DownloadListCounts m_counts;
    DownloadRecords m_countedRows;
    // What the counts were made for: the playlist members, tab and platform.
    QSet<qint64> m_members;
    FilterTab m_countedTab = FilterTab::all;
    std::optional<VideoPlatform> m_countedPlatform;
    DownloadSearchCache m_searchCache; // folded texts, reused across keystrokes
    std::shared_ptr<DownloadMatchRunner> m_matches;
    QFuture<DownloadMatchResult> m_running; // the match running, if any
    quint64 m_generation = 0;           // bumped by every filtering; a match of an older one is stale
    bool m_matchAgain = false;          // the rows or the filter changed while a match ran
    DownloadRecords m_shownFrom;        // the downloads the model's rows came from
};

} // namespace korvel
