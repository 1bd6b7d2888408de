#pragma once

#include <QList>
#include <QString>

namespace korvel {

// The Studio's tools, in its tool order.
enum class StudioToolId {
    compress, convert, denoise, volume, desilence, vocals, music, trim, speed,
    transform, resize, loop, merge, overlay, blur, frames, tovideo, subtitles
};
QString toString(StudioToolId tool); // the tool's name

// A request to open the Studio on a file with one tool selected.
struct StudioLaunchRequest {
    QString path;
    StudioToolId tool = StudioToolId::convert;
    bool operator==(const StudioLaunchRequest&) const = default;
};

namespace StudioTools {
// The tools offered for a file, by its extension.
QList<StudioToolId> compatibleForPath(const QString& fileName);
} // namespace StudioTools

} // namespace korvel
