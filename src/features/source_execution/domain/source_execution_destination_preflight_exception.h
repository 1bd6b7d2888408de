#pragma once

#include "core/errors/coded_error.h"

#include <QString>
#include <stdexcept>

namespace korvel {

// A destination an execution cannot save into, carrying its snake_case code.
class SourceExecutionDestinationPreflightException final : public CodedError<std::runtime_error> {
public:
    explicit SourceExecutionDestinationPreflightException(QString code)
        : CodedError(code, QStringLiteral("source_execution_destination:") + code)
    {
    }
};

} // namespace korvel
