#pragma once

#include <QString>

namespace korvel {

// Recognises the diagnostics of a full disk in a tool's or the system's text.
class ConversionDiskFull final {
public:
    static bool matches(const QString& text);
    // OS error codes of a full disk as the system's error numbers map them.
    static bool matchesErrorCode(int code) { return code == 112 || code == 39; }
};

} // namespace korvel
