#pragma once

#include "features/media_output/domain/media_probe.h"

#include <QByteArray>
#include <QList>

namespace korvel {

// The chapters as an ffmpeg FFMETADATA file with a microsecond time base.
// Throws ArgumentError "Invalid chapter" for a chapter with an impossible span.
QByteArray chapterMetadata(const QList<MediaOutputChapter>& chapters);

} // namespace korvel
