/*
 * Recognises a whole ffprobe answer in output that may still be growing, by its shape and not by
 * its values.
 */
#include "features/media_output/data/ffprobe_document.h"

#include <algorithm>

namespace korvel {

bool FfprobeDocument::isDocument(const Json& json) {
    if (json.is_discarded() || !json.is_object())
        return false;
    const auto format = json.find("format");
    const auto streams = json.find("streams");
    return format != json.end() && format->is_object() && streams != json.end() && streams->is_array() &&
           std::all_of(streams->begin(), streams->end(), [](const Json& s) { return s.is_object(); });
}

bool FfprobeDocument::complete(const QByteArray& stdoutSoFar) const {
    // Most reads end inside the document, which is not parsed then.
    const QByteArray text = stdoutSoFar.trimmed();
    // A closing brace may also end a nested object, so only the parse decides; empty output fails
    // the first test.
    return text.endsWith('}') && isDocument(parseJsonLenient(text, kToolOutputJsonLimits));
}

} // namespace korvel
