/*
 * Reads the optional probe of an input and replaces missing or unusable values with 0, none or
 * 16:9, so callers need not check the probe themselves.
 */
#include "features/studio/domain/studio_input.h"

#include <QFileInfo>

namespace korvel {

namespace {
// Longer than any media: a probe that says more is not a duration.
constexpr qint64 kLongestMs = qint64(1000) * 3600 * 24 * 365;
} // namespace

qint64 StudioInput::durationMs() const {
    if (!mediaInfo || !mediaInfo->duration)
        return 0;
    const qint64 ms = mediaInfo->duration->count();
    // Zero, negative and absurdly long durations all become 0, which callers read as unknown.
    return ms > 0 && ms < kLongestMs ? ms : 0;
}

std::optional<qint64> StudioInput::sourceHeight() const {
    if (mediaInfo && mediaInfo->height && *mediaInfo->height > 0)
        return mediaInfo->height;
    return std::nullopt;
}

double StudioInput::frameAspect() const {
    // Both sides must be positive, which also keeps the division from meeting a zero height.
    if (mediaInfo && mediaInfo->width && mediaInfo->height && *mediaInfo->width > 0 && *mediaInfo->height >= 1)
        return double(*mediaInfo->width) / double(*mediaInfo->height);
    return 16.0 / 9.0;
}

QString StudioInput::extension() const { return QFileInfo(path).suffix().toLower(); }

} // namespace korvel
