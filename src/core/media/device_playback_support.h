#pragma once

#include <QString>
#include <cstddef>

namespace korvel {

// What this machine can decode for playback, measured once per process.
// On Linux `mediaFoundation` means a hardware decoder of the machine answers
// through ffmpeg, and the player flags mean ffmpeg can use it for that codec.
struct DevicePlaybackSupport {
    bool mediaFoundation = false;
    bool vp9Player = false;
    bool av1Player = false;
    bool vp9GpuUhd = false;
    bool av1Gpu8k = false;

    bool operator==(const DevicePlaybackSupport&) const = default;
    size_t hash() const;
    QString toString() const;
};

} // namespace korvel
