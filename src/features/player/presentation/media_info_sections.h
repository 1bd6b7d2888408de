#pragma once

#include "features/player/domain/player_track.h"
#include "features/player/presentation/player_info_row.h"

#include <optional>

namespace korvel {

// What the media information dialog reads: the audio track last chosen, the
// player's audio and video output, and the download's file.
struct MediaInfoInputs {
    PlayerTrack audioTrack = PlayerTrack::none();
    std::optional<QString> outputChannels;
    std::optional<qint64> outputChannelCount;
    std::optional<qint64> outputSampleRate;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> pixelFormat;
    QString fileName;
    qint64 totalBytes = 0;
};

// The player's "audio-params" and "video-params" texts (JSON objects) read
// into `inputs`; a text that does not read leaves its values unset.
void readOutputParams(MediaInfoInputs& inputs, const QByteArray& audioParams, const QByteArray& videoParams);
// The video, audio and file sections.
QList<MediaInfoSection> mediaInfoSections(const MediaInfoInputs& inputs);

} // namespace korvel
