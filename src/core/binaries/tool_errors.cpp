/*
 * Turns exceptions into text for messages: both exception types carry their QString through
 * runtime_error as UTF-8, and describeError adds a prefix chosen by the object's dynamic type.
 */
#include "core/binaries/tool_errors.h"

namespace korvel {

FormatException::FormatException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

ToolStateError::ToolStateError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString describeError(const std::exception& error)
{
    if (auto* format = dynamic_cast<const FormatException*>(&error))
        return QStringLiteral("FormatException: ") + format->message();
    if (auto* state = dynamic_cast<const ToolStateError*>(&error))
        return QStringLiteral("Bad state: ") + state->message();
    return QString::fromUtf8(error.what());
}

QString describeError(std::exception_ptr error)
{
    // Rethrowing recovers the stored object's type. The pointer must not be null, and a thrown
    // value outside std::exception ends as "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace korvel
