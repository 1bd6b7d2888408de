#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The name a link to a file gives that file: its last path segment, decoded,
// split into a stem and an extension. A person who pastes
// http://host/clip.mp4 expects clip.mp4, not a name made up for a gallery.
struct DirectFileName {
    // As the link spells it, decoded: the title of the download.
    QString title;
    // The title made safe for any folder; never empty.
    QString stem;
    // Lower case, without its dot.
    QString extension;

    // None when the link's last segment names no file: it is empty, a dot
    // segment, or has no extension of 1 to 8 letters or digits. Bytes that
    // are not UTF-8 decode to replacement characters, never to a path.
    static std::optional<DirectFileName> fromUrl(const QString& url);
};

} // namespace korvel
