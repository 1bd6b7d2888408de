#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// A text that does not have the required form ("invalid_proxy_url").
class TextFormatException final : public std::exception {
public:
    explicit TextFormatException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// An operation the object cannot perform ("http_client_proxy_scheme_unsupported").
class UnsupportedOperationException final : public std::exception {
public:
    explicit UnsupportedOperationException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

} // namespace korvel
