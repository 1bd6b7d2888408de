#pragma once

#include "features/downloads/domain/state/download_filter_state.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PreferenceStore;

// Keeps the downloads list's tab and sort order across restarts.
class FilterPersistenceService final {
public:
    static inline const QString tabKey = QStringLiteral("downloads_filter_tab");
    static inline const QString sortKey = QStringLiteral("downloads_filter_sort_option");

    explicit FilterPersistenceService(std::shared_ptr<PreferenceStore> preferences);

    // all when absent or not a tab name.
    FilterTab getFilterTab() const;
    // dateNewest when absent or not an option name.
    SortOption getSortOption() const;
    QCoro::Task<bool> saveFilterTab(FilterTab tab);
    QCoro::Task<bool> saveSortOption(SortOption option);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
