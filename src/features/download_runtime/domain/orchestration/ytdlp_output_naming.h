#pragma once

#include "core/errors/result.h"

#include <QString>
#include <optional>

namespace korvel {

// The file name of a yt-dlp download: the sanitised title, its quality label,
// the extension, bounded to the path limit in both the save folder and the
// engine's worst-case workspace.
namespace YtdlpOutputNaming {

inline const QString kDefaultTemplate = QStringLiteral("%(title)s.%(ext)s");

struct BaseName {
    // The sanitised title with its extension.
    QString name;
    // " [label]" or empty.
    QString labelSuffix;
};

// Extension: the audio format for audio (else "mp3"), the video format (else "mp4").
BaseName baseNameFor(const QString& title, const QString& qualityLabel, bool isAudio,
                     const std::optional<QString>& audioFormat, const std::optional<QString>& videoFormat);

// The bounded name, or a download failure naming the folder that is too long.
Result<QString> boundOutputFilenameToPathLimit(const QString& filename, const QString& suffix,
                                               const QString& saveFolder, const QString& workspaceFolder);

// The default template becomes the file name itself ("%" doubled, its last
// extension replaced by ".%(ext)s"); any other template is returned unchanged.
QString outputTemplateFor(const QString& filename, const QString& filenameTemplate = kDefaultTemplate);

// Whether the URL's path names an HLS, DASH or HDS manifest.
bool isAdaptiveManifestUrl(const QString& url);

} // namespace YtdlpOutputNaming

} // namespace korvel
