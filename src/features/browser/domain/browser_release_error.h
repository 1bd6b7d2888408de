#pragma once

#include <QString>
#include <stdexcept>

namespace korvel::browser {

// A release check that failed; the message is the machine-readable code the
// install state carries (or text that holds it, as the code table reads it).
class BrowserReleaseError final : public std::runtime_error {
public:
    explicit BrowserReleaseError(const QString& code)
        : std::runtime_error(code.toStdString()) {}
    explicit BrowserReleaseError(const char* code)
        : std::runtime_error(code) {}
    QString code() const { return QString::fromUtf8(what()); }
};

} // namespace korvel::browser
