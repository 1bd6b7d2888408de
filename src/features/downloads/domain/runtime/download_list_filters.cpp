/*
 * Keeps the chosen tab and sort order of the downloads list in the preference store as text.
 * Saving writes the name found at the enum's position in a table, and reading searches the same
 * table for that name. Absent, unknown or wrongly typed text ends in the default, so reading a
 * damaged preference still gives a usable choice.
 */
#include "features/downloads/domain/runtime/download_list_filters.h"

#include "core/storage/preferences/preference_store.h"

#include <array>

namespace korvel {

namespace {

// Position is the enum value and the text is what gets stored: reordering changes what a value
// means, and renaming an entry makes saved choices fall back to the default.
constexpr std::array<const char*, 5> kTabs{"all", "video", "audio", "image", "playlist"};
constexpr std::array<const char*, 11> kSortOptions{
    "dateNewest", "dateOldest",      "nameAZ",           "nameZA",       "sizeLargest", "sizeSmallest",
    "status",     "durationLongest", "durationShortest", "viewsHighest", "uploaderAZ"};

// The first value whose name equals the stored text, in declaration order.
template <class E, size_t N>
E fromStoredName(const std::array<const char*, N>& names, const std::optional<QString>& stored, E fallback) {
    if (!stored)
        return fallback;
    // The match is exact and case-sensitive: "audio" is found at index 2 and becomes E(2), while
    // "Audio" gives the fallback.
    for (size_t i = 0; i < N; ++i)
        if (*stored == QLatin1String(names[i]))
            return E(i);
    return fallback;
}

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
    return QString::fromLatin1(kTabs[size_t(tab)]);
}

QString toString(SortOption option) {
    return QString::fromLatin1(kSortOptions[size_t(option)]);
}

FilterPersistenceService::FilterPersistenceService(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

FilterTab FilterPersistenceService::getFilterTab() const {
    return fromStoredName(kTabs, storedText(*m_store, tabKey), FilterTab::all);
}

SortOption FilterPersistenceService::getSortOption() const {
    return fromStoredName(kSortOptions, storedText(*m_store, sortKey), SortOption::dateNewest);
}

QCoro::Task<> FilterPersistenceService::saveFilterTab(FilterTab tab) const {
    // The coroutine's own reference keeps the store alive while the write is suspended, even if
    // this service is destroyed meanwhile.
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(tabKey, toString(tab));
    co_await std::move(writing);
}

QCoro::Task<> FilterPersistenceService::saveSortOption(SortOption option) const {
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(sortKey, toString(option));
    co_await std::move(writing);
}

} // namespace korvel
