#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// File steps shared by the records of a YouTube download workspace. Every
// failure of the file system throws FileSystemException; callers turn it into
// their own "no valid state" answer.
namespace RecoveryFiles {

// Not empty, not absolute, no NUL, and never climbing out with "..".
bool isSafeRelativePath(const QString& path);
// Both name the same place once made absolute and cleaned.
bool samePath(const QString& a, const QString& b);

// The file's bytes when its length lies in 1..maxBytes, else none.
std::optional<QByteArray> readWithin(const QString& path, qint64 maxBytes);
// Copies source to target, flushed to disk, and returns the target's length.
// Exclusive: the target must not exist and is removed again unless the copy
// ends with exactly `expectedBytes`.
qint64 copyFlushed(const QString& source, const QString& target);
bool copyExclusive(const QString& source, const QString& target, qint64 expectedBytes);

// Plain files (no links, no folders) of the folder, or of its whole tree.
QList<QFileInfo> plainFiles(const QString& folder, bool recursive);
// The length of a plain file, none when nothing or a link stands there.
std::optional<qint64> plainFileSize(const QString& path);
bool exists(const QString& path);
// Removes the file when it exists.
void remove(const QString& path);
// Removes what it can and ignores what it cannot.
void removeQuietly(const QString& path);

} // namespace RecoveryFiles

} // namespace korvel
