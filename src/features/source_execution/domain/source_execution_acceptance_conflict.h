#pragma once

#include "core/errors/coded_error.h"

#include <QString>
#include <stdexcept>

namespace korvel {

// A refused execution change, carrying its snake_case code.
class SourceExecutionAcceptanceConflict final : public CodedError<std::runtime_error> {
public:
    explicit SourceExecutionAcceptanceConflict(QString code)
        : CodedError(code, QStringLiteral("source_execution_acceptance_conflict:") + code)
    {
    }
};

} // namespace korvel
