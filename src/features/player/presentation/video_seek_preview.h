#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/domain/thumbnail_preview_service.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// The seek bar's hover preview: the frame and the chapter under the
// pointer. A frame is asked for once the pointer has rested 100 ms; one
// ffmpeg runs at a time, a request made while it runs waits as the newest
// only, and a frame for a hover the pointer has left is dropped. So a sweep
// starts at most ten a second.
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
    VideoSeekPreview(DownloadEntity download, QString mediaPath, std::shared_ptr<PreviewFrameExtractor> tools,
                     std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~VideoSeekPreview() override;

    QString frame() const { return m_frame; }
    QString chapter() const { return m_chapter; }
    bool showsFrames() const { return m_previews != nullptr && !m_audioOnly; }
    // The pointer is over the seek bar at `positionMs`.
    Q_INVOKABLE void hover(double positionMs);
    // The pointer has left the bar: the frame and the chapter go, and so
    // does any frame still to come.
    Q_INVOKABLE void leave();
    void dispose();

Q_SIGNALS:
    void frameChanged();
    void chapterChanged();

private:
    struct Request {
        quint64 generation = 0;
        qint64 positionMs = 0;
    };
    void request(qint64 positionMs);
    QCoro::Task<> fetch(Request request);
    void setChapter(const QString& title);

    DownloadEntity m_download;
    QString m_mediaPath;
    std::unique_ptr<ThumbnailPreviewService> m_previews;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_rest;
    QString m_frame;
    QString m_chapter;
    // Each request and each leave moves it on; a frame of an older one is dropped.
    quint64 m_generation = 0;
    std::optional<Request> m_waiting;
    std::optional<qint64> m_shownSecond;
    // Where the pointer is over the bar; none once it has left.
    std::optional<qint64> m_hoveredMs;
    bool m_audioOnly = false;
    bool m_fetching = false;
};

} // namespace korvel
