#pragma once

#include "features/library/domain/playback_file_use.h"

#include <QString>
#include <optional>

namespace korvel {

class DatabaseSession;
class TableRow;

// Whether a library move would pull a file from under the player or a
// conversion, and the conversion inputs that follow a moved file. The
// checks run in the database job of the move, with what the player held
// when the move began.
namespace LibraryFileUsagePolicy {
// Throws a validation error when the download's file is in use, or, with
// `requireSingleOutput`, when the download may own files beside it.
void ensureMoveAllowed(DatabaseSession& s, const TableRow& download, const PlaybackFileUseNow& playback,
                       bool requireSingleOutput);
void ensurePathMoveAllowed(DatabaseSession& s, const QString& file, const PlaybackFileUseNow& playback);
// Finished, failed or cancelled jobs that read the old file now read the new one.
void rewriteInactiveConversionInputs(DatabaseSession& s, std::optional<qint64> downloadId, const QString& newPath,
                                     const QString& oldPath);
// Whether any conversion job is recorded at all: without one there is no
// input to follow a moved file.
bool anyConversionJob(DatabaseSession& s);
// Paths compared as this system names files: a file:// URL by its path.
bool samePath(const QString& a, const QString& b);
} // namespace LibraryFileUsagePolicy

} // namespace korvel
