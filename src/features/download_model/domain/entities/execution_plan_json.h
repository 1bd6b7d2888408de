#pragma once

#include "core/utils/json.h"
#include "features/download_model/domain/entities/text_parse_memo.h"

#include <memory>

namespace korvel {

// A download's stored run plan (`executionPlanJson`) as parsed JSON, parsed
// once while the text stays as it was. A discarded value marks an absent,
// refused or broken text.
inline std::shared_ptr<const Json> parsedExecutionPlan(const std::optional<QString>& text) {
    static const auto none = std::make_shared<const Json>(Json::value_t::discarded);
    if (!text || text->isEmpty())
        return none;
    thread_local TextParseMemo<std::shared_ptr<const Json>> kept;
    return kept.get(*text, [](const QString& plan) {
        return std::make_shared<const Json>(parseJsonLenient(plan.toUtf8()));
    });
}

} // namespace korvel
