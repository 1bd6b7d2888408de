#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// Recognises the diagnostics of a full disk in a tool's or the system's text.
class ConversionDiskFull final {
public:
    static bool matches(const QString& text);
    // The system error numbers of a full disk or an exhausted quota.
    static bool matchesErrorCode(int code);

    // What a failed conversion says when the disk is full.
    static QString message();
};

// A run that failed because the disk filled up.
class ConversionDiskFullError final : public std::exception {
public:
    const char* what() const noexcept override;
};

} // namespace korvel
