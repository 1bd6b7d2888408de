/*
 * Gives playback snapshots a hash and a readable text; both list the five flags that the defaulted
 * equality compares.
 */
#include "core/media/device_playback_support.h"

#include <QHashFunctions>

namespace korvel {
namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Equal snapshots must hash alike, so this may cover just fields that equality also compares.
size_t DevicePlaybackSupport::hash() const {
    return qHashMulti(0, mediaFoundation, vp9Player, av1Player, vp9GpuUhd, av1Gpu8k);
}

QString DevicePlaybackSupport::toString() const {
    return QStringLiteral(
               "DevicePlaybackSupport(mediaFoundation: %1, vp9Player: %2, av1Player: %3, vp9GpuUhd: %4, "
               "av1Gpu8k: %5)")
        .arg(flag(mediaFoundation), flag(vp9Player), flag(av1Player), flag(vp9GpuUhd), flag(av1Gpu8k));
}

} // namespace korvel
