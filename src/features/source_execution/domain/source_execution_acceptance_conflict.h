#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// A refused execution change, carrying its snake_case code.
class SourceExecutionAcceptanceConflict final : public std::runtime_error {
public:
    explicit SourceExecutionAcceptanceConflict(QString code)
        : std::runtime_error((QStringLiteral("source_execution_acceptance_conflict:") + code).toStdString())
        , m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

} // namespace korvel
