#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// The one validator of checkpoint revisions: a revision by itself and as the
// successor of its predecessor. Throws FormatError with the rule it breaks.
namespace CheckpointRevisionRules {

bool isEarlyStage(const QString& stage);
void validate(const Json& revision, int expectedNumber, const std::optional<Json>& previous, qint64 downloadId,
              const QString& workspace);

} // namespace CheckpointRevisionRules

} // namespace korvel
