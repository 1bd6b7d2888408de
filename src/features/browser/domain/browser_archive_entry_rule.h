#pragma once

#include <QString>

namespace korvel::browser {

// Whether an archive entry name or inventory path is safe to place under a
// release folder on any of the browser's platforms: no empty, "." or ".."
// segment, no ":" or NUL, no segment ending in a dot or space, no reserved
// device name. A trailing "/" (a folder entry) is allowed.
bool isSafeArchiveEntry(const QString& name);

// The name with "\" turned into "/" and trailing "/" removed.
QString normalisedEntryName(const QString& name);

} // namespace korvel::browser
