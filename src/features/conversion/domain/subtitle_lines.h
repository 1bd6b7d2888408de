#pragma once

#include <QList>
#include <QString>

namespace korvel {

// One cue of a subtitle track.
struct SubtitleLine {
    qint64 startMs = 0;
    qint64 endMs = 0;
    // Lines separated by a line feed.
    QString text;

    bool operator==(const SubtitleLine&) const = default;
};

// SRT, WebVTT-style or ASS/SSA text as cues sorted by start; cues that do
// not parse are skipped, so any text gives cues or none.
QList<SubtitleLine> parseSubtitles(const QString& text);
// The cues as SRT, sorted and numbered; cues without text are left out.
QString serializeSrt(QList<SubtitleLine> lines);

} // namespace korvel
