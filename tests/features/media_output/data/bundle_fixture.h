/*
 * Describes video.webm and audio.webm of a workspace as one bundle, the names that vp9Video and
 * opusAudio give their clips by default.
 */
#pragma once

#include "features/media_output/domain/media_source_bundle.h"

#include <QDir>
#include <QFileInfo>

namespace korvel::test {

// A frozen bundle of separate video and audio files standing in the workspace.
inline MediaSourceBundle separateBundle(const QString& workspace,
                                        const QString& container = QStringLiteral("mp4")) {
    const QString video = QStringLiteral("video.webm");
    const QString audio = QStringLiteral("audio.webm");
    MediaOutputRequest request;
    request.container = container;
    // The sizes are read from disk, and QFileInfo reports 0 for a missing file, so both files must
    // be in place before the call. Each file holds a single stream, hence index 0 for both tracks.
    return MediaSourceBundle(
        {MediaSourceAsset(QFileInfo(QDir(workspace).filePath(video)).size(), video, MediaAssetRole::media),
         MediaSourceAsset(QFileInfo(QDir(workspace).filePath(audio)).size(), audio, MediaAssetRole::media)},
        MediaSourceLayout::separate, request, {},
        {MediaSelectedTrack{video, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt},
         MediaSelectedTrack{audio, 0, MediaTrackType::audio, QStringLiteral("a"), std::nullopt}});
}

} // namespace korvel::test
