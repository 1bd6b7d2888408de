#pragma once

#include <QString>

namespace korvel {

// Unpacks the speech engine's program and its shared libraries from the
// engine archive into `binDir`, flattening its folders. The archive is
// refused whole for a name that climbs out, a link, or more inflated data
// than an engine has; the engine in `binDir` is then left as it was.
// Blocking: call it from a worker thread. Throws ArchiveError.
void unpackWhisperEngine(const QString& archivePath, const QString& binDir);

} // namespace korvel
