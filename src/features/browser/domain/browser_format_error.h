#pragma once

#include "core/errors/coded_error.h"

#include <QString>
#include <exception>
#include <string>

namespace korvel::browser {

// Input from the companion browser that breaks a rule; the message is the
// snake_case code of the rule.
class BrowserFormatError final : public CodedError<> {
public:
    explicit BrowserFormatError(QString code)
        : CodedError(std::move(code)) {}
};

} // namespace korvel::browser
