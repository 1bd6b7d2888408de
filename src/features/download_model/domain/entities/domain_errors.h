#pragma once

#include "core/utils/json_fields.h"

#include <QString>
#include <stdexcept>

namespace korvel {

// Base of the plain failures raised by the download domain: the message is the
// whole contract, the class tells the kind of mistake.
class DomainError : public std::runtime_error {
public:
    explicit DomainError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The value is consistent but the operation cannot go on in this state.
class StateError : public DomainError {
public:
    using DomainError::DomainError;
};

// A caller passed a value outside what the operation accepts.
class ArgumentError : public DomainError {
public:
    using DomainError::DomainError;
    ArgumentError(const QString& message, const QString& name, const QString& value)
        : DomainError(message + QStringLiteral(" (") + name + QStringLiteral(": ") + value + QStringLiteral(")"))
        , m_name(name)
    {
    }
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// Stored or exchanged data does not have the expected shape.
class FormatError : public DomainError {
public:
    using DomainError::DomainError;
};

} // namespace korvel
