#pragma once

#include <QStringList>

namespace korvel::LongFilterGraphs {
// The kernel refuses one argument of 128 KiB or more, so a graph longer than
// this goes to ffmpeg as a script file instead.
inline constexpr qsizetype kLongestInlineBytes = 64 * 1024;

bool anyTooLong(const QStringList& args);
// The arguments with each over-long "-filter_complex" graph written to a
// file in the folder and named by "-filter_complex_script"; throws
// FileSystemException when a file cannot be written.
QStringList spilled(const QStringList& args, const QString& folder);
} // namespace korvel::LongFilterGraphs
