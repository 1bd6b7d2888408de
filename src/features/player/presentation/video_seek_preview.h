#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/data/player_ffmpeg_tools.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// The seek bar's hover preview: the frame and the chapter under the
// pointer. One ffmpeg runs at a time; a hover that moves on while it runs
// waits as the newest target only, so a sweep starts few of them.
class VideoSeekPreview final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the video player")
    // A data URL of the JPEG frame; empty while there is none.
    Q_PROPERTY(QString frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(QString chapter READ chapter NOTIFY chapterChanged)
    // Audio files have no frames to show.
    Q_PROPERTY(bool showsFrames READ showsFrames CONSTANT)
public:
    VideoSeekPreview(DownloadEntity download, QString mediaPath, std::shared_ptr<PlayerFfmpegTools> tools,
                     QObject* parent = nullptr);
    ~VideoSeekPreview() override;

    QString frame() const { return m_frame; }
    QString chapter() const { return m_chapter; }
    bool showsFrames() const { return m_previews != nullptr && !m_audioOnly; }
    // The pointer is over the seek bar at `positionMs`.
    Q_INVOKABLE void hover(double positionMs);
    void dispose();

Q_SIGNALS:
    void frameChanged();
    void chapterChanged();

private:
    QCoro::Task<> fetch(qint64 positionMs);

    DownloadEntity m_download;
    QString m_mediaPath;
    std::unique_ptr<ThumbnailPreviewService> m_previews;
    QString m_frame;
    QString m_chapter;
    std::optional<qint64> m_waiting;
    std::optional<qint64> m_shownSecond;
    bool m_audioOnly = false;
    bool m_fetching = false;
};

} // namespace korvel
