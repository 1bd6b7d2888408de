#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// Qt decodes a file name that is not UTF-8 lossily, each stray byte turning
// into U+FFFD, and its listings leave such an entry out; encoding that text
// again names no file. These find the bytes the file system really holds.
namespace native_file_path {

// The bytes of the entry `path` names: its own encoding when that exists,
// else, folder by folder, the one entry whose decoded name is the path's
// name there. None when no entry, or more than one, answers to a name.
std::optional<QByteArray> bytesOf(const QString& path);

// The size of the regular file `path` names, its name UTF-8 or not; none
// when it names no regular file.
std::optional<qint64> regularFileSize(const QString& path);

} // namespace native_file_path

} // namespace korvel
