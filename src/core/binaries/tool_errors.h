#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace korvel {

// A catalog text or entry that cannot be used.
class FormatException final : public std::runtime_error {
public:
    explicit FormatException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// An operation refused in the current state.
class ToolStateError final : public std::runtime_error {
public:
    explicit ToolStateError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The text form of an error as it reaches messages and logs:
// "FormatException: ...", "Bad state: ..." or the error's own text.
QString describeError(const std::exception& error);
QString describeError(std::exception_ptr error);

} // namespace korvel
