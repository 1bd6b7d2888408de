/*
 * Builds two exceptions whose what() text comes from the stored m_message, as the parameter is
 * already moved from.
 */
#include "core/network/network_exceptions.h"

namespace korvel {

TextFormatException::TextFormatException(QString message)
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
