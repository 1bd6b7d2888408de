#pragma once

#include <QString>

namespace korvel {

// A new folder named prefix + six random characters inside `parent`.
// Throws FileSystemException when it cannot be made.
QString createWorkFolder(const QString& parent, const QString& prefix);
// The packaged output in a scratch folder: the first input's base name, a dot and the container.
QString packagedOutputPath(const QString& scratch, const QString& firstInput, const QString& container);
// Deletes a folder and everything below it without following links; true when nothing is left.
bool removeWorkFolder(const QString& path);

} // namespace korvel
