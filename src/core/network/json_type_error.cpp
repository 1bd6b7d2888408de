/*
 * Builds three exceptions that keep the bare message and a prefixed text for what(), stored as a
 * member because what() hands out a raw pointer.
 */
#include "core/network/json_type_error.h"

namespace korvel {

JsonTypeError::JsonTypeError(QString message)
    : m_message(std::move(message))
    , m_what("TypeError: " + m_message.toStdString())
{
}

FormatException::FormatException(QString message)
    : m_message(std::move(message))
    , m_what("FormatException: " + m_message.toStdString())
{
}

UnsupportedOperationException::UnsupportedOperationException(QString message)
    : m_message(std::move(message))
    , m_what("Unsupported operation: " + m_message.toStdString())
{
}

} // namespace korvel
