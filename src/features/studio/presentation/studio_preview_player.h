#pragma once

#include "core/utils/async/lifetime.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class MediaPlayer;
class PlayerFactory;

// Where the studio's previews take their players from: the desktop's
// players, each preview's own and outside the registry of the players that
// follow the shown media.
class StudioPreviewSource final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio")
public:
    explicit StudioPreviewSource(std::shared_ptr<PlayerFactory> players, QObject* parent = nullptr);
    std::shared_ptr<MediaPlayer> createPlayer() const;

private:
    std::shared_ptr<PlayerFactory> m_players;
};

// One preview's player from the moment its view is made to the moment it
// goes: it opens `path` paused, reports every position, and seeks when the
// panel raises `seekToken`. A view is made for one path; a new input gives
// a new view and with it a new player.
class StudioPreviewPlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(korvel::StudioPreviewSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(int seekToken READ seekToken WRITE setSeekToken NOTIFY seekChanged)
    Q_PROPERTY(double seekMs READ seekMs WRITE setSeekMs NOTIFY seekChanged)
    Q_PROPERTY(korvel::MediaPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double position READ positionValue NOTIFY progressChanged)
    Q_PROPERTY(double duration READ durationValue NOTIFY progressChanged)
    Q_PROPERTY(double seekValue READ seekValue NOTIFY progressChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY progressChanged)
public:
    explicit StudioPreviewPlayer(QObject* parent = nullptr);
    ~StudioPreviewPlayer() override;

    StudioPreviewSource* source() const { return m_source; }
    void setSource(StudioPreviewSource* source);
    QString path() const { return m_path; }
    void setPath(const QString& path);
    int seekToken() const { return m_seekToken; }
    void setSeekToken(int token);
    double seekMs() const { return double(m_seekMs); }
    void setSeekMs(double ms);

    MediaPlayer* player() const;
    bool ready() const { return m_ready; }
    bool playing() const { return m_playing; }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    double positionValue() const { return double(m_positionMs); }
    double durationValue() const { return double(m_durationMs); }
    double seekValue() const;
    QString timeText() const;

    // The player is made and opened once both the source and the path are set.
    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void pause();
    // A drag step of the seek bar lands on a keyframe; the release lands exactly.
    Q_INVOKABLE void dragTo(double fraction);
    Q_INVOKABLE void releaseAt(double fraction);

Q_SIGNALS:
    void sourceChanged();
    void pathChanged();
    void seekChanged();
    void playerChanged();
    void readyChanged();
    void playingChanged();
    void progressChanged();
    // Every position the player reports, in milliseconds.
    void positionReported(double ms);

private:
    void start();
    void end();
    void readProgress();
    QCoro::Task<> openTask(std::shared_ptr<MediaPlayer> player, QString path);
    void seekToRequested();

    QPointer<StudioPreviewSource> m_source;
    QString m_path;
    int m_seekToken = 0;
    qint64 m_seekMs = 0;
    bool m_completed = false;
    std::shared_ptr<MediaPlayer> m_player;
    bool m_ready = false;
    bool m_playing = false;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    LifetimeScope m_scope;
};

} // namespace korvel
