#pragma once

#include <QString>

namespace korvel {

// The application identifier as a file name and label: trimmed, every
// character outside A-Z, a-z, 0-9, ".", "_" and "-" made "-". An identifier
// that is empty then fails with std::invalid_argument naming "appIdentifier".
QString safeAutoLaunchIdentifier(const QString& appIdentifier);

// The trimmed executable path; one that is empty or relative fails with
// std::invalid_argument naming "appPath".
QString absoluteAutoLaunchPath(const QString& appPath);

// Removes a registration file where there is one; true when none is left.
// Blocking: for a worker thread.
bool removeAutoLaunchFile(const QString& path);

} // namespace korvel
