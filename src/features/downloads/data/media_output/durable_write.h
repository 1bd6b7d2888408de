#pragma once

#include <QByteArray>
#include <QString>

namespace korvel {

// Writes the bytes to a staging file created exclusively, flushes them to the
// disk, moves the file to `finalPath` without replacing anything there and
// flushes the folder. Throws FileSystemException; a crash leaves at most the
// staging file.
void writeFileDurably(const QString& stagingPath, const QString& finalPath, const QByteArray& bytes);

} // namespace korvel
