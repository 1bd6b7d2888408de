#pragma once

#include <QStringList>

namespace korvel {

// What the user is told when a run found no subtitles for some of the
// languages asked for.
class SubtitlesSkippedReporter {
public:
    virtual ~SubtitlesSkippedReporter() = default;
    virtual void report(const QStringList& languages) const = 0;
};

} // namespace korvel
