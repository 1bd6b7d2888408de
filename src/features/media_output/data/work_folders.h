#pragma once

#include <QString>

namespace korvel {

// A new folder named prefix + six random characters inside `parent`.
// Throws FileSystemException when it cannot be made.
QString createWorkFolder(const QString& parent, const QString& prefix);
// Deletes a folder and everything below it without following links; true when nothing is left.
bool removeWorkFolder(const QString& path);

} // namespace korvel
