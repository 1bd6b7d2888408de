#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

struct FormatPresetMigrationResult {
    int migratedCount = 0;
    int seededCount = 0;
    bool skippedAlreadyMigrated = false;
    bool operator==(const FormatPresetMigrationResult&) const = default;
};

// Upgrades the stored presets and the working copy to the current record
// form and seeds the missing built-ins; runs at every start.
class V2FormatPresetMigration final {
public:
    using UuidGenerator = std::function<QString()>;
    // Where an unreadable preset list is kept before the built-ins replace it.
    static inline const QString unreadableListKey = QStringLiteral("format_presets.unreadable");

    explicit V2FormatPresetMigration(std::shared_ptr<PreferenceStore> store, UuidGenerator uuid = {});
    QCoro::Task<FormatPresetMigrationResult> run();

private:
    QCoro::Task<int> migrateCurrentConfig();
    static QCoro::Task<int> seed(std::shared_ptr<PreferenceStore> store);

    std::shared_ptr<PreferenceStore> m_store;
    UuidGenerator m_uuid;
};

// Turns the saved per-site preferences into presets scoped to their site, once.
class V2SavedPrefToPresetImporter final {
public:
    static inline const QString markerKey = QStringLiteral("imported_savedprefs_v1");

    explicit V2SavedPrefToPresetImporter(std::shared_ptr<PreferenceStore> store);
    QCoro::Task<int> run();

private:
    QCoro::Task<int> finish(int count);

    std::shared_ptr<PreferenceStore> m_store;
};

// Removes the five retired download-filter settings, once.
class ClearHiddenDownloadFilters final {
public:
    static inline const QString markerKey = QStringLiteral("migration_hidden_filters_cleared_v1");
    static const QStringList& retiredKeys();

    // Never throws.
    static QCoro::Task<> run(std::shared_ptr<PreferenceStore> store);
    static QCoro::Task<QStringList> removeRetiredKeys(std::shared_ptr<PreferenceStore> store);
};

// The start-up's migration step: the four repairs in order, each guarded,
// so none of them stops start-up. The cache folder deletion is started and
// not awaited.
// `onMark` hears "v2_format_preset_migration_done" and "v2_savedpref_import_done"
// when those steps succeed.
QCoro::Task<> runStartupMigrations(std::shared_ptr<PreferenceStore> store, QString cacheDirectory,
                                   std::function<void(const QString&)> onMark = {});

} // namespace korvel
