#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Plain C++ (the engine uses it too): the bounds every JSON text from outside
// the process is checked against before a parser sees it. nlohmann's parser
// recurses once per nesting level, so a few megabytes of brackets would end
// the process on a stack overflow; the check below is one linear pass that
// recurses nowhere.
namespace korvel {

struct JsonLimits {
    std::int64_t maxBytes = 0;
    int maxDepth = 0;
};

// Everything but tool output: requests and envelopes from the browser, inbox
// files, backend answers, preference and journal files. The largest of these
// (the preference file, a download's stored plan) stay well below a
// megabyte; no legitimate document nests deeper than a few dozen levels.
inline constexpr JsonLimits kUntrustedJsonLimits{64LL << 20, 256};
// yt-dlp, gallery-dl and ffprobe output: a flat listing of a large channel or
// playlist runs to tens of megabytes, a single video's formats to a few.
inline constexpr JsonLimits kToolOutputJsonLimits{512LL << 20, 256};

enum class JsonRefusal {
    tooLarge,
    tooDeep,
    malformed,
};

inline const char* jsonRefusalText(JsonRefusal refusal) {
    switch (refusal) {
    case JsonRefusal::tooLarge:
        return "JSON text is larger than allowed";
    case JsonRefusal::tooDeep:
        return "JSON text nests deeper than allowed";
    case JsonRefusal::malformed:
        break;
    }
    return "JSON text is malformed";
}

// The deepest nesting of arrays and objects outside strings, counted up to
// `stopAbove` + 1 (the scan ends there). Brackets inside strings, escaped
// quotes included, do not count.
inline int jsonNestingDepth(std::string_view text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove)
                    return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Why the text may not be parsed, none when it is within the limits. Size
// is measured on the bytes, before anything is decoded.
inline std::optional<JsonRefusal> jsonBoundsRefusal(std::string_view text, JsonLimits limits) {
    if (static_cast<std::int64_t>(text.size()) > limits.maxBytes)
        return JsonRefusal::tooLarge;
    if (jsonNestingDepth(text, limits.maxDepth) > limits.maxDepth)
        return JsonRefusal::tooDeep;
    return std::nullopt;
}

} // namespace korvel
