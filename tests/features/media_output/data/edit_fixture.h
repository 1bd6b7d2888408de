/*
 * Sets up the input of an edit test: a five-second clip, its captions and a bundle that describes
 * both together with the edit. A test makes the clip with keyframedClip, copies it into the
 * workspace with stageClip and then calls editBundle, which reads the clip's size there and so has
 * to come last. The names must agree: clip.mp4 is fixed in both functions, while other captions
 * need the same name in stageCaptions and EditCase.
 */
#pragma once

#include "features/media_output/domain/media_source_bundle.h"
#include "media_clips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel::test {

constexpr qint64 kSecond = 1'000'000;

// Three cues with gaps between them, all within the five seconds. With the default chapters, "one"
// lies in A, while "two" starts exactly where B does and "three" lies wholly in B.
inline const QByteArray kCaptions = "1\n00:00:00,500 --> 00:00:00,900\none\n\n"
                                    "2\n00:00:02,000 --> 00:00:02,600\ntwo\n\n"
                                    "3\n00:00:03,500 --> 00:00:04,200\nthree\n";

// A 5 s H.264/AAC clip with a keyframe every `gop` frames (25 a second).
inline QString keyframedClip(const QString& folder, const QString& name = QStringLiteral("clip.mp4"),
                             const QString& gop = QStringLiteral("25")) {
    // The length is given to both sources and to makeClip, whose default limit would cut the clip
    // at 2 seconds.
    return makeClip(folder, name,
                    testVideo(5) + testAudio(5) +
                        QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                    QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                    QStringLiteral("-g"), gop, QStringLiteral("-pix_fmt"),
                                    QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")},
                    5);
}

// The defaults stand for no edit at all, with no selection and no cuts, so a test sets only what
// it is about.
struct EditCase {
    std::optional<MediaContentRange> selection;
    QList<MediaContentRange> cuts;
    MediaSubtitleDelivery delivery = MediaSubtitleDelivery::embedded;
    QList<MediaSelectedTrack> tracks;
    bool chapters = true;
    bool split = false;
    QList<MediaOutputChapter> chapterList{{0, 2, QStringLiteral("A")}, {2, 5, QStringLiteral("B")}};
    QString captions = QStringLiteral("clip.en.srt");
};

// clip.mp4 and its captions (clip.en.srt unless named), frozen with the edit of `edit`.
inline MediaSourceBundle editBundle(const QString& workspace, const EditCase& edit) {
    const QString clip = QStringLiteral("clip.mp4");
    const QString& captions = edit.captions;
    MediaOutputRequest request;
    request.container = QStringLiteral("mp4");
    request.chapters = edit.chapters;
    request.subtitleDelivery = edit.delivery;
    MediaSourceBundle::Options options;
    options.contentRange = edit.selection;
    options.excludedRanges = edit.cuts;
    options.chapters = edit.chapterList;
    options.splitChaptersAfterEdit = edit.split;
    QList<MediaSelectedTrack> tracks = edit.tracks;
    // An empty list means the clip's own two streams. Index 0 is the video and 1 the audio, as
    // ffmpeg writes them for keyframedClip.
    if (tracks.isEmpty())
        tracks = {MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt},
                  MediaSelectedTrack{clip, 1, MediaTrackType::audio, QStringLiteral("a"), std::nullopt}};
    // The captions' size comes from the constant and not from disk, so the staged file must hold
    // exactly kCaptions.
    return MediaSourceBundle(
        {MediaSourceAsset(QFileInfo(QDir(workspace).filePath(clip)).size(), clip, MediaAssetRole::media),
         MediaSourceAsset(kCaptions.size(), captions, MediaAssetRole::subtitle)},
        MediaSourceLayout::merged, request, {}, tracks, options);
}

// Returns nothing because QVERIFY leaves a function with a plain return.
inline void stageCaptions(const QString& workspace, const QString& name = QStringLiteral("clip.en.srt")) {
    QFile captions(QDir(workspace).filePath(name));
    QVERIFY(captions.open(QIODevice::WriteOnly));
    captions.write(kCaptions);
}

// The clip and its captions, copied into a workspace.
inline void stageClip(const QString& clip, const QString& workspace) {
    // QFile::copy never overwrites, so the workspace must not hold a clip.mp4 yet. If the copy
    // fails, the captions are not staged either.
    QVERIFY(QFile::copy(clip, QDir(workspace).filePath(QStringLiteral("clip.mp4"))));
    stageCaptions(workspace);
}

} // namespace korvel::test
