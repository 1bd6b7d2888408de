#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// The tabs and sort orders of the download manager, stored by name.
enum class FilterTab { all, video, audio, image, playlist };
enum class SortOption {
    dateNewest,
    dateOldest,
    nameAZ,
    nameZA,
    sizeLargest,
    sizeSmallest,
    status,
    durationLongest,
    durationShortest,
    viewsHighest,
    uploaderAZ
};
QString toString(FilterTab tab);
QString toString(SortOption option);
// None for a name that is no value.
std::optional<FilterTab> filterTabFromString(const QString& name);
std::optional<SortOption> sortOptionFromString(const QString& name);

// Keeps the chosen tab and sort order across restarts: read from the loaded
// preferences, written by name.
class FilterPersistenceService final {
public:
    static inline const QString tabKey = QStringLiteral("downloads_filter_tab");
    static inline const QString sortKey = QStringLiteral("downloads_filter_sort_option");

    explicit FilterPersistenceService(std::shared_ptr<PreferenceStore> store);

    // The stored value, or `all` / `dateNewest` when none or an unknown name is stored.
    FilterTab getFilterTab() const;
    SortOption getSortOption() const;
    QCoro::Task<> saveFilterTab(FilterTab tab) const;
    QCoro::Task<> saveSortOption(SortOption option) const;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
