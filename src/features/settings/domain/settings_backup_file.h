#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

namespace korvel {

struct SettingsRestoreResult {
    bool downloadPathSkipped = false;
    int written = 0;
    // Every folder of the backup that was not taken (the download folder, a
    // preset's save location), as the backup wrote it, for the message.
    QStringList refusedFolders;
};

// The stored settings as a backup file, as the data block exports and
// imports them.
class SettingsBackupFile {
public:
    virtual ~SettingsBackupFile() = default;
    // The file's content: the portable settings stored now, stamped with the
    // application, its version and `exportedAt`.
    virtual QByteArray exportFile(const QDateTime& exportedAt) const = 0;
    // The name the save dialog proposes.
    virtual QString suggestedFileName() const = 0;
    // The "settings" object of a backup file; none for a file that holds none.
    virtual std::optional<Json> readFile(const QByteArray& bytes) const = 0;
    // Writes the settings of `settings` that this installation takes (a
    // download folder outside `allowedRoots` is skipped and reported), then
    // removes the retired settings an old backup may bring back.
    virtual QCoro::Task<SettingsRestoreResult> restore(Json settings, QStringList allowedRoots) = 0;
};

} // namespace korvel
