#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel::browser {

// Input from the companion browser that breaks a rule; the message is the
// snake_case code of the rule.
class BrowserFormatError final : public std::exception {
public:
    explicit BrowserFormatError(QString code)
        : m_code(std::move(code))
        , m_what(m_code.toStdString()) {}
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::string m_what;
};

} // namespace korvel::browser
