#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// The one validator of checkpoint revisions: a revision by itself and as the
// successor of its predecessor. Throws FormatError with the rule it breaks.
namespace CheckpointRevisionRules {

bool isEarlyStage(const QString& stage);

// A history list that the checkpoint shares with its validator, so both read
// it alike: absent and null are an empty list, any other value stays as
// written and fails the comparisons a list would pass.
Json listOrEmpty(const Json& revision, const char* key);
// The edited sources once an edit recorded them, else the sources.
const Json& workingSources(const Json& revision);

void validate(const Json& revision, int expectedNumber, const std::optional<Json>& previous,
              qint64 downloadId, const QString& workspace);

} // namespace CheckpointRevisionRules

} // namespace korvel
