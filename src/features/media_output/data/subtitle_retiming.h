#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// ffmpeg 5.1 drops every cue when the re-timing bit-stream filters run on
// converted subtitles, while they work on copied ones: a subtitle is first
// converted on its own, then re-timed by copying a file already in its format.
namespace SubtitleRetiming {

// The re-timing arguments with the subtitle codec replaced by a copy.
QStringList copying(QStringList arguments);
// Converts the first subtitle stream of input into an SRT file.
QStringList toSrt(const QString& input, const QString& output);

} // namespace SubtitleRetiming

} // namespace korvel
