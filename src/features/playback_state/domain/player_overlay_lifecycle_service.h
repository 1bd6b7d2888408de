#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

class PlayerManager;

// Names and retires the players of the floating overlays. A replaced
// overlay's player goes only once the overlay has stopped drawing its
// texture, and never when its id has since been taken by a new player.
class PlayerOverlayLifecycleService final {
public:
    using AfterFrame = std::function<QCoro::Task<>()>;
    using StillRegistered = std::function<bool(const QString& playerId)>;

    static QString videoPipPlayerId(const QString& mediaKey);
    static QString audioMiniPlayerId(const QString& mediaKey);

    static QCoro::Task<> disposeReplacedVideoAfterFrame(QString mediaKey, AfterFrame afterFrame,
                                                        StillRegistered stillRegistered, PlayerManager& registry);
    static QCoro::Task<> disposeReplacedAudioAfterFrame(QString mediaKey, AfterFrame afterFrame,
                                                        StillRegistered stillRegistered, PlayerManager& registry);
    // Clears the overlay, waits until it has left the view, then disposes its player.
    static QCoro::Task<> closeVideoOverlay(std::function<void()> clearOverlay, QString mediaKey,
                                           PlayerManager& registry, AfterFrame waitForUnmount);
    static QCoro::Task<> closeAudioOverlay(std::function<void()> clearOverlay, QString mediaKey,
                                           PlayerManager& registry, AfterFrame waitForUnmount);
    // Hands the player under `currentId` to the floating video, still running.
    static void transferVideoToPip(const QString& mediaKey, const QString& currentId, PlayerManager& registry);
};

} // namespace korvel
