/*
 * Prepares failed operations for the error reporter: the instrumented templates scrub the
 * attributes first, then pass the result to reportFailure, and turn to reportHandlerFailure only
 * when the error handler fails too.
 */
#include "core/network/instrumentation.h"

#include "core/logging/pii_scrubber.h"

namespace korvel::instrumentation {

Json scrubAttributes(const Json& attributes)
{
    Json scrubbed = Json::object();
    // Attributes that are not an object yield an empty one.
    if (!attributes.is_object())
        return scrubbed;
    for (const auto& [key, value] : attributes.items())
        scrubbed[key] = value.is_string() ? Json(toStdString(scrubString(jsonString(value)))) : value;
    return scrubbed;
}

void reportFailure(ErrorReporterService* reporter, std::exception_ptr error, const StackTrace& stackTrace,
                   const QString& op, const Json& scrubbedAttributes)
{
    Json metadata{{"op", toStdString(op)}};
    // An attribute itself named "op" replaces the value set above.
    for (const auto& [key, value] : scrubbedAttributes.items())
        metadata[key] = value;
    safeCaptureException(reporter, std::move(error), stackTrace, scopeFromMetadata(op, scrubbedAttributes),
                         metadata);
}

void reportHandlerFailure(ErrorReporterService* reporter, std::exception_ptr error)
{
    safeCaptureException(reporter, std::move(error), currentStackTrace());
}

} // namespace korvel::instrumentation
