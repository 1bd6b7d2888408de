#pragma once

#include "features/library/domain/playback_file_use.h"

#include <QString>
#include <optional>
#include <vector>

namespace korvel {

class DatabaseSession;
class TableRow;

// The in-use checks of many files against one reading of the conversion
// jobs: a collection's thousands of files cost one statement, not one each.
class LibraryMoveChecks final {
public:
    LibraryMoveChecks(DatabaseSession& s, PlaybackFileUseNow playback);
    ~LibraryMoveChecks();
    // Throws a validation error when the file (of the download, if any) is
    // open in the player or read or written by a job still to finish.
    void ensureAllowed(std::optional<qint64> downloadId, const QString& file) const;

private:
    PlaybackFileUseNow m_playback;
    std::vector<TableRow> m_activeJobs;
};

// Whether a library move would pull a file from under the player or a
// conversion, and the conversion inputs that follow a moved file. The
// checks run in the database job of the move, with what the player held
// when the move began.
namespace LibraryFileUsagePolicy {
void ensurePathMoveAllowed(DatabaseSession& s, const QString& file, const PlaybackFileUseNow& playback);
// Throws when the download, of this plan and method, may own files beside its one file.
void ensureSingleOutput(const std::optional<QString>& executionPlan, const QString& downloadMethod);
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
