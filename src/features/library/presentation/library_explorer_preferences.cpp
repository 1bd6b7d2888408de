/*
 * Loads and saves the explorer's view, one preference key per value. Reading is the forgiving
 * side: each value is read on its own, so a bad one falls back without affecting the others.
 * Writing passes values straight to the store and returns whether it accepted them.
 */
#include "features/library/presentation/library_explorer_preferences.h"

#include "core/storage/preferences/preference_store.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// These keys tie saved views to the code: with a changed key, the value saved under the old one is
// no longer found and the default returns.
const QString kSortKey = QStringLiteral("dunvale_library_sort_v1");
const QString kGridKey = QStringLiteral("dunvale_library_grid_view_v1");
const QString kTreeWidthKey = QStringLiteral("dunvale_library_tree_width_v1");
const QString kInspectorWidthKey = QStringLiteral("dunvale_library_inspector_width_v1");
const QString kLastCollectionKey = QStringLiteral("dunvale_library_last_collection_v1");

// A stored value of another type reads as absent.
template <typename Read>
auto readOrNone(Read read) -> decltype(read())
{
    // The getter's optional is passed through, and a std::exception it throws becomes an empty
    // one. The getter must return an optional, since nullopt has to convert to its type.
    try {
        return read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

double width(const PreferenceStore& store, const QString& key, double fallback, double low, double high)
{
    const std::optional<double> stored = readOrNone([&] { return store.getDouble(key); });
    // NaN has to be caught before the clamp: it compares false with both bounds, so std::clamp
    // would hand it back as the width.
    if (!stored || std::isnan(*stored))
        return fallback;
    // With the tree's bounds of 220 and 420, a stored 100 gives 220, 900 gives 420 and 300 stays.
    return std::clamp(*stored, low, high);
}

} // namespace

QString LibraryExplorerPreferenceStore::sortName(LibrarySort sort)
{
    // These names are the stored form of the sort, and read() compares against them, so renaming
    // one makes sorts saved under it read as the default.
    switch (sort) {
    case LibrarySort::nameAscending:
        return QStringLiteral("nameAscending");
    case LibrarySort::sizeLargest:
        return QStringLiteral("sizeLargest");
    case LibrarySort::modifiedNewest:
        break;
    }
    return QStringLiteral("modifiedNewest");
}

LibraryExplorerPreferences LibraryExplorerPreferenceStore::read(const PreferenceStore& store)
{
    LibraryExplorerPreferences prefs;
    const QString sort = readOrNone([&] { return store.getString(kSortKey); }).value_or(QString());
    // Only the two sorts other than the default need a match; "modifiedNewest", an empty string or
    // unknown text leaves the struct's initial value in place.
    for (LibrarySort s : {LibrarySort::nameAscending, LibrarySort::sizeLargest})
        if (sort == sortName(s))
            prefs.sort = s;
    prefs.gridView = readOrNone([&] { return store.getBool(kGridKey); }).value_or(false);
    prefs.treeWidth = width(store, kTreeWidthKey, 280, kMinTreeWidth, kMaxTreeWidth);
    prefs.inspectorWidth = width(store, kInspectorWidthKey, 320, kMinInspectorWidth, kMaxInspectorWidth);
    // Passed on without checking that the collection still exists; the caller has to allow for an
    // id that no longer resolves.
    prefs.lastCollectionId = readOrNone([&] { return store.getString(kLastCollectionKey); });
    return prefs;
}

QCoro::Task<bool> LibraryExplorerPreferenceStore::saveSort(std::shared_ptr<PreferenceStore> store, LibrarySort sort)
{
    co_return co_await store->setString(kSortKey, sortName(sort));
}

QCoro::Task<bool> LibraryExplorerPreferenceStore::saveViewMode(std::shared_ptr<PreferenceStore> store, bool gridView)
{
    co_return co_await store->setBool(kGridKey, gridView);
}

QCoro::Task<bool> LibraryExplorerPreferenceStore::savePaneWidths(std::shared_ptr<PreferenceStore> store,
                                                                 double treeWidth, double inspectorWidth)
{
    // The second width is written even when the first returns false, so a false result can still
    // mean that one of the two was stored.
    const bool tree = co_await store->setDouble(kTreeWidthKey, treeWidth);
    const bool inspector = co_await store->setDouble(kInspectorWidthKey, inspectorWidth);
    co_return tree && inspector;
}

QCoro::Task<bool> LibraryExplorerPreferenceStore::saveLastCollection(std::shared_ptr<PreferenceStore> store,
                                                                     QString collectionId)
{
    co_return co_await store->setString(kLastCollectionKey, collectionId);
}

} // namespace korvel
