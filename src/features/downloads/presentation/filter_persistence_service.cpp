/*
 * Maps the tab and the sort order to names kept in the preference store under two fixed keys.
 * Reads return at once and replace a missing or unreadable name with a default, while saves are
 * coroutines that pass on the store's own success flag.
 */
#include "features/downloads/presentation/filter_persistence_service.h"

#include "core/storage/preferences/preference_store.h"

namespace korvel {

FilterPersistenceService::FilterPersistenceService(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences)) {}

FilterTab FilterPersistenceService::getFilterTab() const {
    return filterTabFromString(m_preferences->getString(tabKey).value_or(QString())).value_or(FilterTab::all);
}

SortOption FilterPersistenceService::getSortOption() const {
    return sortOptionFromString(m_preferences->getString(sortKey).value_or(QString()))
        .value_or(SortOption::dateNewest);
}

QCoro::Task<bool> FilterPersistenceService::saveFilterTab(FilterTab tab) {
    // This local reference keeps the store alive across the suspension, even if the service is
    // destroyed first.
    const auto preferences = m_preferences;
    co_return co_await preferences->setString(tabKey, toString(tab));
}

QCoro::Task<bool> FilterPersistenceService::saveSortOption(SortOption option) {
    const auto preferences = m_preferences;
    co_return co_await preferences->setString(sortKey, toString(option));
}

} // namespace korvel
