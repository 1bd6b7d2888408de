/*
 * Converts the notification document between its stored text and JSON, replacing unusable input
 * with an empty object.
 */
#include "features/executions/data/source_store/source_execution_outbox.h"

#include "core/utils/json_fields.h"

namespace korvel::SourceExecutionOutbox {

Json decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return Json::object();
    Json document = parseJsonLenient(text->toUtf8());
    return document.is_object() ? document : Json::object();
}

Json nested(const Json& document, const char* key)
{
    const Json* value = JsonLenient::optionalObject(document, key);
    return value ? *value : Json::object();
}

QString encode(const Json& document)
{
    // Stays without indentation because the claim queries search this text for exact pieces such
    // as "delivery":"pending".
    return QString::fromStdString(document.dump());
}

} // namespace korvel::SourceExecutionOutbox
