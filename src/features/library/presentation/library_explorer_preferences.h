#pragma once

#include "features/library/domain/library_media.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

class PreferenceStore;

// The explorer's saved view.
struct LibraryExplorerPreferences {
    bool gridView = false;
    LibrarySort sort = LibrarySort::modifiedNewest;
    double treeWidth = 280;
    double inspectorWidth = 320;
    std::optional<QString> lastCollectionId;
    bool operator==(const LibraryExplorerPreferences&) const = default;
};

namespace LibraryExplorerPreferenceStore {
inline constexpr double kMinTreeWidth = 220;
inline constexpr double kMaxTreeWidth = 420;
inline constexpr double kMinInspectorWidth = 280;
inline constexpr double kMaxInspectorWidth = 480;

// Any stored value reads: an unknown sort, a value of another type or a
// width that is no number gives the default; widths are clamped.
LibraryExplorerPreferences read(const PreferenceStore& store);
// The writers store what they are given; the bounds apply on reading.
QCoro::Task<bool> saveSort(std::shared_ptr<PreferenceStore> store, LibrarySort sort);
QCoro::Task<bool> saveViewMode(std::shared_ptr<PreferenceStore> store, bool gridView);
QCoro::Task<bool> savePaneWidths(std::shared_ptr<PreferenceStore> store, double treeWidth, double inspectorWidth);
QCoro::Task<bool> saveLastCollection(std::shared_ptr<PreferenceStore> store, QString collectionId);

QString sortName(LibrarySort sort);
} // namespace LibraryExplorerPreferenceStore

} // namespace korvel
