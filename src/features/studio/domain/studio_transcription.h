#pragma once

#include "features/conversion/domain/whisper_progress.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What the studio shows and assumes of one speech model.
struct SttQualityRow {
    WhisperQuality quality;
    QString id;
    QString label;
    QString size;
    QString description;
    // Expected seconds of work per second of media.
    double speedFactor;
};

namespace StudioTranscription {
// fast, balanced, best.
const QList<SttQualityRow>& qualities();
const SttQualityRow& row(WhisperQuality quality);
std::optional<WhisperQuality> qualityFromId(const QString& id);
// The estimate as a translated text; empty below one second of media.
QString eta(qint64 durationMs, WhisperQuality quality);
// The two-letter code the engine takes, "auto" for und or a code outside the table.
QString engineLanguage(const QString& lang);
} // namespace StudioTranscription

// The local speech engine as the subtitle tool uses it: ffmpeg's path, the
// engine and model installed on demand, and one run at a time.
class StudioSpeech {
public:
    virtual ~StudioSpeech() = default;
    virtual QCoro::Task<std::optional<QString>> ffmpegPath() = 0;
    virtual QCoro::Task<bool> hasEngine() = 0;
    virtual QCoro::Task<bool> ensureEngine(std::shared_ptr<WhisperFetchListener> listener) = 0;
    virtual QCoro::Task<bool> hasModel(WhisperQuality quality) = 0;
    virtual QCoro::Task<bool> ensureModel(WhisperQuality quality,
                                          std::shared_ptr<WhisperFetchListener> listener) = 0;
    // Reports to the listener until its final event. The hold keeps the run
    // going; letting it go stops the run.
    virtual std::shared_ptr<void> transcribe(QString ffmpeg, QString language, QString inputPath,
                                             WhisperQuality quality, bool translate,
                                             std::shared_ptr<WhisperListener> listener) = 0;
    // Lets a run whose listener went on to its end instead of stopping it.
    virtual void finishUnheard(std::shared_ptr<void> hold) = 0;
    virtual void cancel() = 0;
};

} // namespace korvel
