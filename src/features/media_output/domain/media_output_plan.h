#pragma once

#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"
#include "features/media_output/domain/media_probe.h"
#include "features/media_output/domain/playback_output_tuple.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace korvel {

// Remote engine switches that planning reads; all off until the flags arrive.
struct MediaPlanSwitches {
    // An unmet codec request fails instead of being dropped for the container.
    bool codecRequestContainerFirstOff = false;
    // Hardware H.264 encodes get no bit-rate cap.
    bool gpuBitrateCapOff = false;
    // Keep-only playback tuples are off and the device facts read false.
    bool keepDeviceCodecOff = false;
    DevicePlaybackFacts device;
};

struct MediaOutputMapping {
    int input = 0;
    MediaOutputStream stream;
    QString codec;
    bool operator==(const MediaOutputMapping&) const = default;
};

struct MediaPlanRequest {
    std::optional<qint64> audioBitrateKbps;
    bool audioOnly = false;
    std::optional<qint64> audioSampleRate;
    bool playbackProfile = true;
    std::optional<PlaybackPlatformTarget> playbackTarget;
    std::optional<QString> requestedAudioCodec;
    std::optional<QString> requestedVideoCodec;
};

// The immutable description of one ffmpeg packaging job.
struct MediaOutputPlan {
    QList<MediaOutputSource> inputs;
    QList<MediaOutputMapping> mappings;
    bool keepsSource = false;
    bool expectAudio = false;
    QString container;
    bool playbackProfile = false;
    std::optional<PlaybackOutputTuple> playbackTuple;
    bool audioOnly = false;
    std::optional<qint64> audioBitrateKbps;
    std::optional<qint64> audioSampleRate;
    QMap<QString, QString> tags;
    QList<MediaOutputChapter> chapters;

    static MediaOutputPlan build(const QList<MediaOutputSource>& sources, const QString& container, bool expectAudio,
                                 const MediaPlanRequest& request = {}, const MediaPlanSwitches& switches = {});
    static MediaOutputPlan buildAudioOutputPlan(const QList<MediaOutputSource>& sources,
                                                std::optional<qint64> audioBitrateKbps, const QString& container,
                                                const std::optional<QString>& requestedAudioCodec,
                                                std::optional<qint64> audioSampleRate);

    QList<MediaOutputMapping> mediaMappings() const;
    bool encodes() const;
    bool encodesVideo() const;
    bool encodesH264() const;
    std::optional<QList<MediaOutputMapping>> matroskaPictures() const;
    bool hasOptionalContent() const;
    // Optional content of stream titles and languages and the inputs' tags
    // alone: no optional stream, no chapters, no tags of the plan's own.
    bool hasOnlyMetadataOptionalContent() const;
    std::optional<double> durationSeconds() const;

    MediaOutputPlan withRemuxRequired() const;
    // Throws ArgumentError "Unsupported media tag"; invalid chapters are dropped.
    MediaOutputPlan withPackagingInputs(const QList<MediaOutputSource>& sources, const QMap<QString, QString>& tags,
                                        const QList<MediaOutputChapter>& chapters) const;

    static bool isInRequestedContainer(const MediaOutputSource& source, const QString& container);
    static bool carriesSubtitles(const QString& container);
    static bool matchesContainer(const MediaOutputSource& source, const QString& container);

    // ffmpeg command lines (without ffmpeg's own path).
    QStringList arguments(const QString& outputPath, const std::optional<QString>& h264Encoder = std::nullopt,
                          bool includeOptional = true, const QMap<int, QString>& pictureFiles = {},
                          const MediaPlanSwitches& switches = {}) const;
    // `arguments` of the media streams that also carry the first input's tags
    // and the streams' titles and languages, as `embeddingArguments` adds them.
    QStringList argumentsWithMetadata(const QString& outputPath) const;
    QStringList embeddingArguments(const MediaOutputSource& packaged, const QString& outputPath,
                                   const std::optional<QString>& chapterFile,
                                   const QMap<int, QString>& pictureFiles = {}) const;
    static QStringList hardwareH264Arguments(const QString& encoder, int index, const std::optional<QString>& level,
                                             std::optional<qint64> maxBitrate = std::nullopt,
                                             const QString& profile = QStringLiteral("high"),
                                             const MediaPlanSwitches& switches = {});
    std::optional<qint64> gpuMaxBitrate(const MediaOutputMapping& mapping) const;
    bool isEmbeddingOnlyFailure(const QString& standardError) const;

    // Throws a StateError naming what changed, or MediaOutputFrameLossSuspected.
    void verify(const MediaOutputSource& output, const std::set<int>& frameCountCleared = {}) const;
    bool matchesDescriptor(const MediaOutputMapping& mapping, const MediaOutputStream& output) const;
    qint64 estimateOutputBytes(qint64 inputBytes) const;
};

} // namespace korvel
