#pragma once

#include <QtGlobal>

namespace korvel {

// Where a skip of the audio mini player lands: never before the start, never
// past a known duration; an unknown duration (0) sets no upper limit.
qint64 miniPlayerSkipTargetMs(qint64 positionMs, qint64 stepMs, qint64 durationMs);

} // namespace korvel
