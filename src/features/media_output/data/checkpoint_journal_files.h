#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel::CheckpointJournalFiles {

// Blocking; run on a worker. The latest revision after validating the whole
// history of the state folder, or none when it holds no revision.
std::optional<Json> readLatest(const QString& stateDirectory, qint64 downloadId, const QString& workspace);
// Writes revision n through its staging file; refuses an existing revision.
void writeRevision(const QString& stateDirectory, int number, const Json& revision);

} // namespace korvel::CheckpointJournalFiles
