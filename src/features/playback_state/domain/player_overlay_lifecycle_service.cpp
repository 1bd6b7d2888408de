#include "features/playback_state/domain/player_overlay_lifecycle_service.h"

#include "features/playback_state/domain/player_manager.h"

#include <QPointer>

namespace korvel {

namespace {

QCoro::Task<> disposeAfterFrame(QString playerId, PlayerOverlayLifecycleService::AfterFrame afterFrame,
                                PlayerOverlayLifecycleService::StillRegistered stillRegistered,
                                PlayerManager& registry)
{
    QPointer<PlayerManager> alive(&registry);
    auto frame = afterFrame();
    co_await std::move(frame);
    if (alive && stillRegistered(playerId))
        alive->unregisterPlayer(playerId, true);
}

QCoro::Task<> closeOverlay(std::function<void()> clearOverlay, QString playerId, PlayerManager& registry,
                           PlayerOverlayLifecycleService::AfterFrame waitForUnmount)
{
    QPointer<PlayerManager> alive(&registry);
    clearOverlay();
    auto unmount = waitForUnmount();
    co_await std::move(unmount);
    if (alive)
        alive->unregisterPlayer(playerId, true);
}

} // namespace

QString PlayerOverlayLifecycleService::videoPipPlayerId(const QString& mediaKey)
{
    return QStringLiteral("pip_video_") + mediaKey;
}

QString PlayerOverlayLifecycleService::audioMiniPlayerId(const QString& mediaKey)
{
    return QStringLiteral("mini_audio_") + mediaKey;
}

QCoro::Task<> PlayerOverlayLifecycleService::disposeReplacedVideoAfterFrame(QString mediaKey, AfterFrame afterFrame,
                                                                            StillRegistered stillRegistered,
                                                                            PlayerManager& registry)
{
    return disposeAfterFrame(videoPipPlayerId(mediaKey), std::move(afterFrame), std::move(stillRegistered), registry);
}

QCoro::Task<> PlayerOverlayLifecycleService::disposeReplacedAudioAfterFrame(QString mediaKey, AfterFrame afterFrame,
                                                                            StillRegistered stillRegistered,
                                                                            PlayerManager& registry)
{
    return disposeAfterFrame(audioMiniPlayerId(mediaKey), std::move(afterFrame), std::move(stillRegistered), registry);
}

QCoro::Task<> PlayerOverlayLifecycleService::closeVideoOverlay(std::function<void()> clearOverlay, QString mediaKey,
                                                               PlayerManager& registry, AfterFrame waitForUnmount)
{
    return closeOverlay(std::move(clearOverlay), videoPipPlayerId(mediaKey), registry, std::move(waitForUnmount));
}

QCoro::Task<> PlayerOverlayLifecycleService::closeAudioOverlay(std::function<void()> clearOverlay, QString mediaKey,
                                                               PlayerManager& registry, AfterFrame waitForUnmount)
{
    return closeOverlay(std::move(clearOverlay), audioMiniPlayerId(mediaKey), registry, std::move(waitForUnmount));
}

void PlayerOverlayLifecycleService::transferVideoToPip(const QString& mediaKey, const QString& currentId,
                                                       PlayerManager& registry)
{
    const std::shared_ptr<PipPlayer> player = registry.playerById(currentId);
    registry.unregisterPlayer(currentId, false);
    if (player)
        registry.registerPlayer(videoPipPlayerId(mediaKey), player);
}

} // namespace korvel
