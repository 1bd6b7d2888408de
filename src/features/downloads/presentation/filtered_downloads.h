#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/downloads/domain/state/download_filters.h"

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
class FilteredDownloads final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the downloads providers")
    Q_PROPERTY(korvel::DownloadListModel* model READ model CONSTANT)
    Q_PROPERTY(QList<int> availableTabs READ availableTabs NOTIFY countsChanged)

public:
    FilteredDownloads(std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<FilterNotifier> filter,
                      std::shared_ptr<DownloadProgressRegistry> progress, FilteredDownloadsSources sources,
                      QObject* parent = nullptr);
    ~FilteredDownloads() override;

    DownloadListModel* model() const { return m_model.get(); }
    // The downloads the rows were last filtered from.
    const DownloadRecords& filteredFrom() const { return m_rows; }
    QVariantMap tabCounts() const;
    QList<int> availableTabs() const;
    // Platform and status counts of the current tab.
    QMap<VideoPlatform, int> platformCounts() const;
    QMap<DownloadStatus, int> statusCounts() const;
    // The current tab's platforms, most downloads first, equal counts by
    // display name.
    QList<VideoPlatform> platformsByCount() const;
    // The current tab's platforms in the order the downloads first name them.
    const QList<VideoPlatform>& platformsInOrder() const { return m_platforms.order; }
    // Recomputes after a change of what the sources read (memberships).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void countsChanged();
    // After each filtering, once the model's rows are final.
    void rowsFiltered();

private:
    void onDownloadsChanged();
    void onFilterChanged();
    // The model's rows: the last downloads through the current filter.
    void filterRows();

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<FilterNotifier> m_filter;
    FilteredDownloadsSources m_sources;
    std::unique_ptr<DownloadListModel> m_model;
    DownloadRecords m_rows; // the list last filtered, shared with the notifier's state
    QMap<FilterTab, int> m_counts;
    // The counts last announced, counted once a refresh, so that a change
    // of any of them is announced.
    QMap<DownloadStatus, int> m_statusCounts;
    TabPlatforms m_platforms;
    // What the counts were made for: the playlist members, tab and platform.
    QSet<qint64> m_members;
    FilterTab m_countedTab = FilterTab::all;
    std::optional<VideoPlatform> m_countedPlatform;
    DownloadSearchCache m_searchCache; // folded texts, reused across keystrokes
};

} // namespace korvel
