#pragma once

#include "core/providers/state_notifier.h"
#include "features/downloads/domain/state/download_filter_state.h"

#include <memory>

namespace korvel {

class FilterPersistenceService;

// The filter of the downloads list. Tab and sort order are stored as they
// change; the other filters start empty each run.
class FilterNotifier final : public StateNotifier<FilterState> {
    Q_OBJECT
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY stateChanged)
    Q_PROPERTY(int sortOption READ sortOption NOTIFY stateChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY stateChanged)
    Q_PROPERTY(QString selectedPlatform READ selectedPlatform NOTIFY stateChanged)
    Q_PROPERTY(int watchFilter READ watchFilter NOTIFY stateChanged)
    Q_PROPERTY(int dateRange READ dateRange NOTIFY stateChanged)
    Q_PROPERTY(bool hasActiveFilters READ hasActiveFilters NOTIFY stateChanged)

public:
    // A brand without a playlist tab reads a stored playlist tab as all.
    FilterNotifier(std::shared_ptr<FilterPersistenceService> persistence, bool playlistTabAvailable,
                   QObject* parent = nullptr);

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void updateSearchQuery(const QString& text);
    // An empty name selects every platform.
    Q_INVOKABLE void selectPlatform(const QString& platformName);
    Q_INVOKABLE void toggleStatusFilter(int status);
    void setStatusFilters(const QSet<DownloadStatus>& statuses);
    Q_INVOKABLE void setWatchFilter(int filter);
    Q_INVOKABLE void setDateRange(int range);
    Q_INVOKABLE void updateSort(int option);
    Q_INVOKABLE void clearAllFilters();

    int selectedTab() const { return int(state().selectedTab); }
    int sortOption() const { return int(state().sortOption); }
    QString searchQuery() const { return state().searchQuery; }
    QString selectedPlatform() const;
    int watchFilter() const { return int(state().watchFilter); }
    int dateRange() const { return int(state().dateRange); }
    bool hasActiveFilters() const { return state().hasActiveFilters(); }

private:
    static FilterState initial(const FilterPersistenceService& persistence, bool playlistTabAvailable);

    std::shared_ptr<FilterPersistenceService> m_persistence;
};

} // namespace korvel
