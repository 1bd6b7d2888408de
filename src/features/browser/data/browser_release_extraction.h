#pragma once

#include <QString>

namespace korvel::browser {

// Extracts a release zip into `targetFolder` after every entry has passed
// the checks (count, expanded size, names, links, duplicates); nothing is
// written when one fails. While writing, each entry's bytes are counted
// against its declared size. Synchronous file work for a worker thread;
// throws BrowserReleaseError or std::runtime_error.
void extractValidatedZip(const QString& archivePath, const QString& targetFolder);

} // namespace korvel::browser
