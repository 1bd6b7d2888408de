#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QtGlobal>
#include <variant>

namespace korvel {

// The gated resume of a paused or daemon-owned row by its engine; a refusal
// carries the readable reason.
class DownloadResumeCommand {
public:
    virtual ~DownloadResumeCommand() = default;
    virtual QCoro::Task<Result<std::monostate>> resume(qint64 id) = 0;
};

} // namespace korvel
