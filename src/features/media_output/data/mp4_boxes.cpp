/*
 * Finds single boxes and reads edit lists through the bounds-checked Boxes and Fields readers,
 * giving none for malformed or ambiguous input.
 */
#include "features/media_output/data/mp4_boxes.h"

namespace korvel::mp4 {

std::optional<Box> childOf(const QByteArray& bytes, const Box& parent, const QByteArray& type,
                           qsizetype offset) {
    Boxes children(bytes, parent.data + offset, parent.end);
    Box child;
    std::optional<Box> found;
    while (children.next(child)) {
        if (child.type == type) {
            if (found)
                return std::nullopt;
            found = child;
        }
    }
    // Checked even after a match: the walk stopped early, so a second box of this type could lie
    // in the unread rest.
    if (children.broken())
        return std::nullopt;
    return found;
}

std::optional<quint64> singleEditStart(const QByteArray& bytes, const Box& edts) {
    const std::optional<Box> elst = childOf(bytes, edts, "elst");
    if (!elst)
        return std::nullopt;
    Fields fields(bytes, *elst);
    const std::optional<quint64> version = fields.take(1);
    if (!version || *version > 1 || !fields.skip(3) || fields.take(4) != 1)
        return std::nullopt;
    const int width = *version ? 8 : 4;
    // The skip passes the edit's duration, which is as wide as the media time.
    const std::optional<quint64> mediaTime = fields.skip(width) ? fields.take(width) : std::nullopt;
    // The media time is signed: an empty edit's 0xFFFFFFFF in version 0, shifted by 31, gives 1.
    const bool negative = mediaTime && (*mediaTime >> (width * 8 - 1)) != 0;
    if (!mediaTime || negative || fields.take(4) != 0x00010000)
        return std::nullopt;
    return mediaTime;
}

} // namespace korvel::mp4
