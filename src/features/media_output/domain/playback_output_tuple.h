/*
 * Declares the playback tuple and the device facts it consults; the tuple is a plain value whose
 * checks take the stream and the switches as arguments and change nothing.
 */
#pragma once

#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Used here only by reference, so the full definitions are needed just where the checks are
// implemented.
struct MediaOutputStream;
struct MediaOutputSource;
struct MediaOutputMapping;

// The device facts the playback tuples read.
struct DevicePlaybackFacts {
    // Both facts start false, so without a measurement keepsAsIs keeps no VP9 frame within
    // 3840x2160.
    bool vp9Player = false;
    bool vp9GpuUhd = false;
};

// One device playback contract: target, container, video and audio codec.
struct PlaybackOutputTuple {
    // The order of these five fields matters, because all() fills them by position.
    PlaybackPlatformTarget target = PlaybackPlatformTarget::windows;
    QString container;
    QString videoCodec;
    QString audioCodec;
    // Set for combinations that accept a picture only when keepsAsIs agrees.
    bool keepOnly = false;

    bool operator==(const PlaybackOutputTuple&) const = default;
    QString id() const;
    static const QList<PlaybackOutputTuple>& all();

    int maxLevel() const;
    std::optional<QString> videoTag() const;
    // H.264: level x 10; HEVC: level x 30.
    int encodingLevel(const MediaOutputStream& stream) const;
    bool acceptsH264Profile(const std::optional<QString>& profile) const;
    bool videoShape(const MediaOutputStream& stream) const;
    bool audioShape(const MediaOutputStream& stream) const;
    bool acceptsVideo(const MediaOutputStream& stream, bool keepDeviceCodecOff, const DevicePlaybackFacts& device) const;
    bool acceptsAudio(const MediaOutputStream& stream) const;
    bool keepsAsIs(const MediaOutputStream& stream, bool keepDeviceCodecOff, const DevicePlaybackFacts& device) const;
    bool videoFormat(const MediaOutputStream& stream, int levelCap) const;
    bool acceptsOutput(const MediaOutputSource& output, const QList<MediaOutputMapping>& mediaMappings) const;
};

} // namespace korvel
