#pragma once

#include "core/utils/process/process_helper.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class ProcessWorkAdmissionGate;

// Runs ffmpeg directly while it holds one of the gate's output permits, as
// every ffmpeg run does, waiting while the gate is full; none when the gate
// refuses the permit.
QCoro::Task<std::optional<ProcessResult>> runUnderOutputPermit(std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                               QString ffmpeg, QStringList arguments);

} // namespace korvel
