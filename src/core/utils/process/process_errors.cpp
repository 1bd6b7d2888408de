/*
 * Builds the texts of the process exceptions once, at construction, so that what() can return a
 * pointer into a string the exception holds.
 */
#include "core/utils/process/process_errors.h"

namespace korvel {

ProcessOutputLimitException::ProcessOutputLimitException(qint64 maxCapturedOutputBytes)
    : m_maxCapturedOutputBytes(maxCapturedOutputBytes)
    , m_what(message().toStdString()) {}

// Also called from the constructor, so the limit must be declared before m_what.
QString ProcessOutputLimitException::message() const {
    return QStringLiteral("Process output exceeded the %1-byte capture limit").arg(m_maxCapturedOutputBytes);
}

ProcessTimeoutException::ProcessTimeoutException(std::chrono::milliseconds duration)
    : m_duration(duration)
    , m_what(message().toStdString()) {}

QString ProcessTimeoutException::message() const {
    return QStringLiteral("Process timed out after %1ms").arg(m_duration.count());
}

ProcessTerminationException::ProcessTerminationException(std::optional<QString> cause)
    : m_cause(std::move(cause))
    , m_what(message().toStdString()) {}

QString ProcessTerminationException::message() const {
    // With a cause the text ends like "stopped (Process timed out after 500ms)"; without one it is
    // the bare sentence.
    const QString base = QStringLiteral("The process did not exit after it was stopped");
    return m_cause ? base + QStringLiteral(" (") + *m_cause + QStringLiteral(")") : base;
}

} // namespace korvel
