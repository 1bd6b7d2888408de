#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// A destination an execution cannot save into, carrying its snake_case code.
class SourceExecutionDestinationPreflightException final : public std::runtime_error {
public:
    explicit SourceExecutionDestinationPreflightException(QString code)
        : std::runtime_error((QStringLiteral("source_execution_destination:") + code).toStdString())
        , m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

} // namespace korvel
