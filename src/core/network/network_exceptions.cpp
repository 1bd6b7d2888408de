#include "core/network/network_exceptions.h"

namespace korvel {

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
