/*
 * Brings a player to a remembered position and remembered tracks, awaiting each command before the
 * next one is sent.
 */
#include "features/playback_state/domain/host_player.h"

#include <cstdlib>

namespace korvel {

namespace {

constexpr int seekAttempts = 3;
constexpr qint64 seekToleranceMs = 800;
constexpr auto seekSettleWait = std::chrono::milliseconds(90);

// Example: remembered id "3" with only "1" and "2" available gives the automatic track.
PipTrack returnTrack(const PipTrack& remembered, const QStringList& available) {
    if (remembered.isUri || remembered.id == QLatin1String("no"))
        return remembered;
    if (remembered.id == QLatin1String("auto") || !available.contains(remembered.id))
        return PipTrack{};
    return remembered;
}

} // namespace

QCoro::Task<bool> settleDesktopPipSeek(std::shared_ptr<PipPlayer> player, qint64 targetMs,
                                       std::function<QCoro::Task<>(std::chrono::milliseconds)> wait) {
    // A target of zero or less needs no seek and counts as settled.
    bool settled = targetMs <= 0;
    for (int attempt = 0; !settled && attempt < seekAttempts; ++attempt) {
        auto seeking = player->seek(targetMs);
        co_await std::move(seeking);
        // The position is read after this pause; an empty `wait` skips it.
        if (wait) {
            auto waiting = wait(seekSettleWait);
            co_await std::move(waiting);
        }
        // The limit is inclusive: for 60000 ms, 59200 is accepted and 59199 seeks again.
        settled = std::abs(player->positionMs() - targetMs) <= seekToleranceMs;
    }
    co_return settled;
}

QCoro::Task<> selectDesktopPipTracks(std::shared_ptr<PipPlayer> player, PipTrack audio, PipTrack subtitle) {
    // Subtitle ids are read only once the audio selection has completed.
    auto audioSelecting = player->selectAudioTrack(returnTrack(audio, player->audioTrackIds()));
    co_await std::move(audioSelecting);
    auto subtitleSelecting = player->selectSubtitleTrack(returnTrack(subtitle, player->subtitleTrackIds()));
    co_await std::move(subtitleSelecting);
}

} // namespace korvel
