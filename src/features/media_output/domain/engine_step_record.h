#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// The facts of one download's engine steps that its completion telemetry sends.
struct EngineStepRecord {
    std::optional<QString> delivery;
    int digestNativeFailures = 0;
    int frameGuardDecodes = 0;
    std::optional<QString> keptRead;
    Json output = Json::object();
};

// Where the telemetry takes a download's step facts once it ends.
class EngineStepRecords {
public:
    virtual ~EngineStepRecords() = default;
    // The download's facts, forgotten here once taken; empty ones when none were kept.
    virtual EngineStepRecord take(qint64 downloadId) = 0;
};

} // namespace korvel
