#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/provider.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

class PipPlayer;

// The one registry of live players, each under its surface's prefix and the
// download id ("video_42", "pip_video_42"...). Only one player plays at a
// time; losing the window's focus pauses by the background-audio rule;
// suspend pauses every video player; replacing or unregistering an id
// disposes its player unless the caller hands it on.
class PlayerManager final : public QObject {
    Q_OBJECT
public:
    static constexpr auto autoDisposeDelay = std::chrono::seconds(300);

    explicit PlayerManager(std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~PlayerManager() override;

    void registerPlayer(const QString& id, std::shared_ptr<PipPlayer> player);
    // With `expected`, only while that player is still the one under id.
    void unregisterPlayer(const QString& id, bool dispose = true,
                          std::optional<const PipPlayer*> expected = std::nullopt);
    std::shared_ptr<PipPlayer> playerById(const QString& id) const;
    QStringList ids() const;
    // The player that last reported playing.
    std::shared_ptr<PipPlayer> currentPlayer() const { return m_current; }

    // Whether a video-family player is playing now.
    bool videoPlaying() const;

    static bool isVideoPlayer(const QString& id);
    static bool isAudioPlayer(const QString& id);
    static bool isSurfaceOwnedPlayer(const QString& id);

    // Whether players other than the right panel's videos play on while the
    // window is not focused; set before each onWindowBlurred.
    void setBackgroundAudio(bool enabled) { m_backgroundAudio = enabled; }
    bool backgroundAudio() const { return m_backgroundAudio; }

    QCoro::Task<> onWindowBlurred();
    void onWindowFocused();
    // The system suspends.
    QCoro::Task<> pauseVideoPlayers();
    void disposeAll();

Q_SIGNALS:
    // A registered player started or stopped, or the players changed.
    void playbackChanged();

private:
    struct Entry {
        QString id;
        std::shared_ptr<PipPlayer> player;
        QMetaObject::Connection playing;
        QMetaObject::Connection streamError;
    };

    Entry* find(const QString& id);
    const Entry* find(const QString& id) const;
    QString idOf(const PipPlayer* player) const;
    void onPlaying(const QString& id, const std::shared_ptr<PipPlayer>& player);
    void onStreamError(const QString& id, const std::shared_ptr<PipPlayer>& player, const QString& error);
    // Removes the player without disposing it, so one broken player never
    // blocks the policies for the others.
    void forget(const QString& id, const PipPlayer* player);
    void cancelAutoDispose(const QString& id);
    void startAutoDispose(const QString& id);
    // Playing, paused or unknown (none) when the read fails.
    std::optional<bool> readPlaying(const QString& id, const std::shared_ptr<PipPlayer>& player);
    void disposeSafely(const QString& id, const std::shared_ptr<PipPlayer>& player, const QString& context);
    QCoro::Task<> autoPause(QString previousId, std::shared_ptr<PipPlayer> previous);
    QCoro::Task<bool> pauseOne(QString id, std::shared_ptr<PipPlayer> player, QString failureLine);

    std::shared_ptr<TimerSource> m_timers;
    QList<Entry> m_players;
    std::map<QString, std::unique_ptr<TimerSource::Handle>> m_autoDispose;
    std::shared_ptr<PipPlayer> m_current;
    bool m_backgroundAudio = true;
    bool m_windowBlurred = false;
};

} // namespace korvel
