/*
 * Remembers the download list's tab and sort order between uses, stored as names in the preference
 * store. Saving turns the enum value into its name, and loading looks the name up again. Loading
 * falls back to a default when the stored value cannot be used.
 */
#include "features/download_runtime/domain/runtime/download_list_filters.h"

#include "core/storage/preferences/preference_store.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {

// These names are the stored form, so a saved name that is later renamed here no longer matches
// and reads as the default.
constexpr EnumNameTable<FilterTab, 5> kTabs{{"all", "video", "audio", "image", "playlist"}};
constexpr EnumNameTable<SortOption, 11> kSortOptions{{"dateNewest", "dateOldest", "nameAZ", "nameZA", "sizeLargest",
                                                      "sizeSmallest", "status", "durationLongest", "durationShortest",
                                                      "viewsHighest", "uploaderAZ"}};

std::optional<QString> storedText(const PreferenceStore& store, const QString& key) {
    // A value of another type counts as nothing stored.
    try {
        return store.getString(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QString toString(FilterTab tab) {
    return enumName(kTabs, tab);
}

QString toString(SortOption option) {
    return enumName(kSortOptions, option);
}

std::optional<FilterTab> filterTabFromString(const QString& name) {
    return enumFromName(kTabs, name);
}

std::optional<SortOption> sortOptionFromString(const QString& name) {
    return enumFromName(kSortOptions, name);
}

FilterPersistenceService::FilterPersistenceService(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

FilterTab FilterPersistenceService::getFilterTab() const {
    const std::optional<QString> stored = storedText(*m_store, tabKey);
    // Nothing stored, a value of another type and an unknown name all end as the "all" tab; a
    // stored "videos" does so because the table has only "video".
    return (stored ? filterTabFromString(*stored) : std::nullopt).value_or(FilterTab::all);
}

SortOption FilterPersistenceService::getSortOption() const {
    const std::optional<QString> stored = storedText(*m_store, sortKey);
    // The same fallback applies here, with newest first as the default.
    return (stored ? sortOptionFromString(*stored) : std::nullopt).value_or(SortOption::dateNewest);
}

QCoro::Task<> FilterPersistenceService::saveFilterTab(FilterTab tab) const {
    // The local copy keeps the store alive in the coroutine while the write is pending, even if
    // this service is destroyed meanwhile.
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(tabKey, toString(tab));
    co_await std::move(writing);
}

QCoro::Task<> FilterPersistenceService::saveSortOption(SortOption option) const {
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(sortKey, toString(option));
    // Nothing is caught here, so an exception from the write reaches whoever awaits the save.
    co_await std::move(writing);
}

} // namespace korvel
