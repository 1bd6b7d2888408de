#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

// The managed tools, in the order of every per-tool loop.
enum class BinaryType { ytDlp, ffmpeg, galleryDl, deno };

const QList<BinaryType>& allBinaryTypes();

// Name in messages and console lines ("yt-dlp", "FFmpeg", ...).
QString displayName(BinaryType type);
// File name of the program in the tools folder.
QString executableName(BinaryType type);
// Stored identifier: telemetry, skip keys, history records, catalog ids.
QString binaryId(BinaryType type);
std::optional<BinaryType> binaryTypeFromId(const QString& id);
// Smallest believable program size; below it a file counts as truncated.
qint64 minimumBytes(BinaryType type);
// yt-dlp and ffmpeg must be present; gallery-dl and deno may be skipped.
bool isRequired(BinaryType type);

// {"binary": id}, the property every tool event carries.
QVariantMap binaryProperties(BinaryType type);

// The switch that prints a tool's version ("-version" for ffmpeg and ffprobe).
QString versionArgument(BinaryType type);

// The ffprobe companion travels with ffmpeg.
QString ffprobeExecutableName();
qint64 ffprobeMinimumBytes();

} // namespace korvel
