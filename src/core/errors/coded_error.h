#pragma once

#include <QString>
#include <exception>
#include <string>
#include <type_traits>

namespace korvel {

// The shape of an error that carries a code (a snake_case rule, a step, a
// platform's number) for callers to tell failures apart: the code as given,
// and a message fixed when it is thrown. `Base` is the standard class callers
// catch it as; a base that takes a message gets the same one.
template <class Base = std::exception>
class CodedError : public Base {
public:
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    // The code is its own message.
    explicit CodedError(QString code)
        : CodedError(code, code) {}
    CodedError(QString code, const QString& message)
        : Base(base(message.toStdString()))
        , m_code(std::move(code))
        , m_what(message.toStdString()) {}

private:
    static Base base(const std::string& message) {
        if constexpr (std::is_constructible_v<Base, const std::string&>)
            return Base(message);
        else
            return Base();
    }

    QString m_code;
    std::string m_what;
};

} // namespace korvel
