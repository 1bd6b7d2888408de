#pragma once

#include "features/player/data/mpv_player.h"
#include "features/playback_types/playback_surface.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

// The floating video and the full player screen of the main window: which
// player each shows, who owns the playback surface, and the live players by
// name. The picture-in-picture host reads and replaces the floating video's
// state through it.
class FloatingVideoHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(korvel::MpvPlayer* player READ player NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // Drawn only while it owns the surface and no picture-in-picture window holds it.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(korvel::MpvPlayer* fullPlayer READ fullPlayer NOTIFY changed)
    Q_PROPERTY(QString fullPlayerFileName READ fullPlayerFileName NOTIFY changed)
public:
    struct Services {
        // A new player with the hardware decode setting applied.
        std::function<std::shared_ptr<MpvPlayer>()> createPlayer;
        // Whether the picture-in-picture window keeps the surface (finishing
        // counts when asked).
        std::function<bool(bool includeFinishing)> pipBlocksSurface;
        // The floating video's picture-in-picture button.
        std::function<void(MiniVideoPlayerState state)> enterPictureInPicture;
        // The close button: resume point, pause, overlay gone, player disposed.
        std::function<void()> close;
        // Resumes after the window's next frame.
        std::function<QCoro::Task<>()> endOfFrame;
    };

    explicit FloatingVideoHost(Services services, QObject* parent = nullptr);
    ~FloatingVideoHost() override;

    // Opens the download's file and plays it in the floating video from
    // `startMs`; false, with nothing shown, when `stillWanted` no longer holds
    // once the file is open. Throws when the file cannot be played.
    QCoro::Task<bool> play(DownloadEntity download, qint64 startMs = 0, std::function<bool()> stillWanted = {});

    const std::optional<MiniVideoPlayerState>& state() const { return m_state; }
    // A player that leaves the state stays registered until it is disposed.
    void setState(std::optional<MiniVideoPlayerState> state);
    void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey);
    void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey);
    std::optional<std::pair<PlaybackSurfaceKind, QString>> surface() const { return m_surface; }

    void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player);
    void unregisterPlayer(const QString& name);
    void disposePlayer(const QString& name);
    std::shared_ptr<PipPlayer> registeredPlayer(const QString& name) const;

    // The full player screen takes the player over.
    QCoro::Task<> openFullPlayer(MiniVideoPlayerState state, bool playing);
    // Every live video player stops where it is.
    QCoro::Task<> pauseVideoPlayers();

    MpvPlayer* player() const;
    QString fileName() const { return m_state ? m_state->download.filename : QString(); }
    bool shown() const;
    MpvPlayer* fullPlayer() const;
    QString fullPlayerFileName() const { return m_full ? m_full->download.filename : QString(); }

    Q_INVOKABLE void enterPictureInPicture();
    Q_INVOKABLE void close();
    Q_INVOKABLE void closeFullPlayer();
    // The picture-in-picture window's phase moved: whether the video is drawn may change.
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    // A replaced player goes once the new one has been drawn, unless its name
    // holds another player by then.
    QCoro::Task<> disposeReplacedAfterFrame(QString name, std::shared_ptr<PipPlayer> replaced);

    Services m_services;
    std::optional<MiniVideoPlayerState> m_state;
    std::optional<MiniVideoPlayerState> m_full;
    std::optional<std::pair<PlaybackSurfaceKind, QString>> m_surface;
    std::map<QString, std::shared_ptr<PipPlayer>> m_players;
};

} // namespace korvel
