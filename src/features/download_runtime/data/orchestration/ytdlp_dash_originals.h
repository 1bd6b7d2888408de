#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvel {

// Files directly in the folder that yt-dlp left for the stem's formats
// ("Clip.f137.mp4", "Clip.fhls-1080.mp4"). Only files modified at or after
// `notBefore` count: a same-named download of an earlier run keeps its files.
QCoro::Task<QStringList> findDashOriginals(QString folder, QString stem, Instant notBefore);

// Deletes the per-format originals beside the output; logs and never throws.
QCoro::Task<> cleanupDashOriginals(QString outputPath, bool vault, Instant notBefore, RuntimeLog log);

} // namespace korvel
