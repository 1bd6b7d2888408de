/*
 * Adapts the conversion engine's Whisper service to the studio's speech port and adds the ffmpeg
 * lookup that transcription needs. Checks and installs are awaited coroutines, while a
 * transcription starts with a plain call that reports to its listener and returns a hold on the
 * run. The caller looks up ffmpeg first and passes its path to the transcription itself.
 */
#include "features/studio/wiring/studio_speech_engine.h"

#include "core/utils/required_port.h"
#include "features/conversion/data/whisper_service.h"

namespace korvel {

namespace {

class WhisperStudioSpeech final : public StudioSpeech {
public:
    WhisperStudioSpeech(std::shared_ptr<WhisperService> service, StudioFfmpegLookup ffmpeg)
        : m_service(requiredPort(std::move(service), "WhisperStudioSpeech", "WhisperService")),
          m_ffmpeg(std::move(ffmpeg)) {}

    QCoro::Task<std::optional<QString>> ffmpegPath() override {
        // The copy keeps the function object, and whatever its coroutine reads from its captures,
        // alive until the lookup ends.
        const StudioFfmpegLookup lookup = m_ffmpeg;
        co_return co_await lookup();
    }
    QCoro::Task<bool> hasEngine() override {
        // As in the other awaited calls here, the service is held by the frame, so the task does
        // not touch `this` after it resumes.
        const std::shared_ptr<WhisperService> service = m_service;
        co_return co_await service->hasEngine();
    }
    QCoro::Task<bool> ensureEngine(std::shared_ptr<WhisperFetchListener> listener) override {
        const std::shared_ptr<WhisperService> service = m_service;
        co_return co_await service->ensureEngine(std::move(listener));
    }
    QCoro::Task<bool> hasModel(WhisperQuality quality) override {
        const std::shared_ptr<WhisperService> service = m_service;
        co_return co_await service->hasModel(quality);
    }
    QCoro::Task<bool> ensureModel(WhisperQuality quality, std::shared_ptr<WhisperFetchListener> listener) override {
        const std::shared_ptr<WhisperService> service = m_service;
        co_return co_await service->ensureModel(quality, std::move(listener));
    }
    std::shared_ptr<void> transcribe(QString ffmpeg, QString language, QString inputPath, WhisperQuality quality,
                                     bool translate, std::shared_ptr<WhisperListener> listener) override {
        return m_service->transcribe(std::move(ffmpeg), std::move(language), std::move(inputPath), quality, translate,
                                     std::move(listener));
    }
    // The static cast checks nothing at run time: a hold from any other source would be undefined
    // behaviour. A null hold stays null through the cast.
    void finishUnheard(std::shared_ptr<void> hold) override {
        // The hold is the one transcribe gave out.
        m_service->finishUnheard(std::static_pointer_cast<WhisperRun>(std::move(hold)));
    }
    void cancel() override { m_service->cancel(); }

private:
    std::shared_ptr<WhisperService> m_service;
    StudioFfmpegLookup m_ffmpeg;
};

} // namespace

std::shared_ptr<StudioSpeech> whisperStudioSpeech(std::shared_ptr<WhisperService> service, StudioFfmpegLookup ffmpeg) {
    return std::make_shared<WhisperStudioSpeech>(std::move(service), std::move(ffmpeg));
}

} // namespace korvel
