/*
 * Reads and writes small JSON documents leniently: missing or wrongly shaped input turns into an
 * empty object, an empty text or false, so callers need no checks of their own.
 */
#include "features/source_execution/data/source_execution_outbox.h"

namespace korvel::SourceExecutionOutbox {

Json decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return Json::object();
    Json document = parseJsonLenient(text->toUtf8());
    return document.is_object() ? document : Json::object();
}

// Returns a copy; a change to it has to be put back into the document.
Json nested(const Json& document, const char* key)
{
    const auto it = document.find(key);
    return it != document.end() && it->is_object() ? *it : Json::object();
}

QString encode(const Json& document)
{
    return QString::fromStdString(document.dump());
}

QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : jsonString(*it);
}

bool isTrue(const Json& object, const char* key)
{
    // The type is tested before the read, so a number 1 or a text "true" counts as false.
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

} // namespace korvel::SourceExecutionOutbox
