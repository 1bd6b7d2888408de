/*
 * Names the Studio's tools and picks the ones that suit a file, going by the extension alone
 * without opening the file. Both functions lean on the order of the StudioToolId enumerators.
 */
#include "features/conversion/domain/studio_tools.h"

#include <QFileInfo>

namespace korvel {

QString toString(StudioToolId tool) {
    // Indexed by the enum's value, so a tool added or moved there must be added or moved here at
    // the same position.
    static const char* const names[] = {"compress", "convert",   "denoise", "volume",   "desilence", "vocals",
                                        "music",    "trim",      "speed",   "transform", "resize",   "loop",
                                        "merge",    "overlay",   "blur",    "frames",   "tovideo",   "subtitles"};
    return QString::fromLatin1(names[int(tool)]);
}

QList<StudioToolId> StudioTools::compatibleForPath(const QString& fileName) {
    static const QStringList video = {"mp4", "mkv", "webm", "avi", "mov",  "ts",  "flv", "wmv",
                                      "mpg", "mpeg", "m4v", "3gp", "ogv", "gif", "webp"};
    static const QStringList audio = {"mp3", "aac", "flac", "wav", "ogg", "opus", "m4a", "wma", "aiff"};
    const QString ext = QFileInfo(fileName).suffix().toLower();
    QList<StudioToolId> tools;
    if (video.contains(ext)) {
        // The bound is the last enumerator: a tool placed after subtitles would not be offered
        // until this changes. GIF and WebP take this branch too.
        for (int t = 0; t <= int(StudioToolId::subtitles); ++t) {
            if (StudioToolId(t) != StudioToolId::tovideo)
                tools.append(StudioToolId(t));
        }
    } else if (audio.contains(ext)) {
        // Audio gets a fixed list, so a new tool reaches audio files only when it is named here.
        tools = {StudioToolId::compress, StudioToolId::convert, StudioToolId::denoise, StudioToolId::volume,
                 StudioToolId::desilence, StudioToolId::vocals,  StudioToolId::trim,    StudioToolId::speed,
                 StudioToolId::loop,     StudioToolId::merge,   StudioToolId::tovideo};
    }
    // Still empty for an unknown or absent extension.
    return tools;
}

} // namespace korvel
