/*
 * Holds the studio's tool table and looks tools up by the text form of their id. Both lookups scan
 * tools() and compare with key(), so a renamed id in toString changes what they accept.
 */
#include "features/studio/domain/studio_catalogue.h"

namespace korvel {

const QList<StudioTool>& StudioCatalogue::tools() {
    using T = StudioToolId;
    // Built on the first call and never changed, so the references that tool() returns stay valid.
    // QColor takes the six digits as opaque.
    static const QList<StudioTool> list = {
        {T::compress, "convert", "compress", QColor(0x3B82F6), false},
        {T::convert, "convert", "sync_alt", QColor(0x8B5CF6), true},
        {T::denoise, "audio", "graphic_eq", QColor(0x14B8A6), false},
        {T::volume, "audio", "volume_up", QColor(0x6366F1), false},
        {T::desilence, "audio", "motion_photos_pause", QColor(0xEC4899), false},
        {T::vocals, "audio", "mic_off", QColor(0x0EA5E9), false},
        {T::music, "audio", "library_music", QColor(0x10B981), true},
        {T::trim, "edit", "content_cut", QColor(0xF59E0B), false},
        {T::speed, "edit", "speed", QColor(0xEF4444), false},
        {T::transform, "edit", "crop_rotate", QColor(0xF97316), false},
        {T::resize, "edit", "aspect_ratio", QColor(0x06B6D4), true},
        {T::loop, "edit", "repeat", QColor(0xA855F7), false},
        {T::merge, "edit", "merge", QColor(0x14B8A6), false},
        {T::overlay, "overlay", "title", QColor(0x3B82F6), false},
        {T::blur, "overlay", "blur_on", QColor(0xEC4899), false},
        {T::frames, "overlay", "image", QColor(0x22C55E), false},
        {T::tovideo, "overlay", "movie_filter", QColor(0x6366F1), false},
        {T::subtitles, "subtitles", "subtitles", QColor(0xF59E0B), false},
    };
    return list;
}

const QStringList& StudioCatalogue::categories() {
    // The same five strings the table above uses as categories; a new category has to be added in
    // both.
    static const QStringList keys = {"convert", "audio", "edit", "overlay", "subtitles"};
    return keys;
}

std::optional<StudioToolId> StudioCatalogue::idFromString(const QString& id) {
    for (const StudioTool& t : tools())
        if (t.key() == id)
            return t.id;
    return std::nullopt;
}

const StudioTool& StudioCatalogue::tool(const QString& id) {
    for (const StudioTool& t : tools())
        if (t.key() == id)
            return t;
    // The fallback is whichever tool stands first, so moving compress from the head of the table
    // changes it.
    return tools().front();
}

} // namespace korvel
