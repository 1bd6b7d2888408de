#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Blocking file steps of the secret file store; each throws FileSystemException.
namespace korvel::secret_file_io {

// None when there is no file.
std::optional<QByteArray> readBytes(const QString& path);
// Renames to a name of its own (the quarantine name carries the time).
void moveAside(const QString& from, const QString& to);
// True when a file was removed, false when there was none.
bool remove(const QString& path);
// Creates the folder, private to its owner.
void ensureFolder(const QString& path);
// Deletes plain "*.tmp" files of the folder older than a day; never throws.
void sweepTemporaries(const QString& folder);

} // namespace korvel::secret_file_io
