#pragma once

#include "core/utils/json.h"
#include "features/settings/domain/settings_backup_file.h"

#include <QDateTime>
#include <QStringList>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

// Moves the portable settings between installations through a JSON file.
class SettingsBackup final {
public:
    static bool isPortable(const QString& key);
    // Every portable key that holds a value, in the store's order; proxy
    // values without their credentials.
    static Json exportSettings(const PreferenceStore& store);
    // Writes the members whose JSON type matches the key's type; members of
    // other keys or types are skipped. A download folder outside the
    // allowed roots, or one that cannot be created, is skipped and reported;
    // so is a preset's save location, which is dropped from its preset (the
    // preset then saves to the download folder). Presets that cannot be read
    // are not written: their folders could not be checked.
    static QCoro::Task<SettingsRestoreResult> restore(PreferenceStore& store, Json settings,
                                                      QStringList allowedRoots = {});
    // Empty, "~/Downloads", or an absolute folder under one of the roots
    // (the home folder when none is given) that exists or can be created.
    static bool downloadFolderUsableHere(const QString& path, const QStringList& allowedRoots = {});

    // The backup file's content.
    static QByteArray buildFile(const QString& appName, const QString& version, const QDateTime& exportedAt,
                                const Json& settings);
    // The "settings" object of a file holding "app" and "settings"; none otherwise.
    static std::optional<Json> readFile(const QByteArray& bytes);
    // "<brand id>_settings_backup.json".
    static QString suggestedFileName(const QString& brandId);
    // "user:password@" taken out of every URL line that has it.
    static QString stripCredentials(const QString& text);
};

} // namespace korvel
