#include "features/player/presentation/video_seek_preview.h"

#include "core/utils/async/detach.h"
#include "features/playback_state/player_speed_and_chapters.h"

#include <QPointer>
#include <cmath>

namespace korvel {

VideoSeekPreview::VideoSeekPreview(DownloadEntity download, QString mediaPath, std::shared_ptr<PlayerFfmpegTools> tools,
                                   QObject* parent)
    : QObject(parent)
    , m_download(std::move(download))
    , m_mediaPath(std::move(mediaPath))
    , m_previews(tools ? std::make_unique<ThumbnailPreviewService>(std::move(tools)) : nullptr)
    , m_audioOnly(ThumbnailPreviewService::isAudioOnlyByExtension(m_mediaPath))
{
}

VideoSeekPreview::~VideoSeekPreview() { dispose(); }

void VideoSeekPreview::dispose()
{
    if (m_previews)
        m_previews->dispose();
    m_waiting.reset();
}

void VideoSeekPreview::hover(double positionMs)
{
    const qint64 position = std::max<qint64>(0, std::llround(positionMs));
    const std::optional<ChapterInfo> chapter =
        PlayerChapterService::getCurrentChapter(m_download.chapters(), double(position) / 1000.0);
    const QString title = chapter ? chapter->title : QString();
    if (title != m_chapter) {
        m_chapter = title;
        Q_EMIT chapterChanged();
    }
    if (!showsFrames() || m_shownSecond == position / 1000)
        return;
    m_waiting = position;
    if (!m_fetching)
        detach(fetch(position), this);
}

QCoro::Task<> VideoSeekPreview::fetch(qint64 positionMs)
{
    QPointer<VideoSeekPreview> self(this);
    m_fetching = true;
    std::optional<qint64> next = positionMs;
    while (next) {
        m_waiting.reset();
        const qint64 second = *next / 1000;
        auto getting = m_previews->getFrameAt(m_mediaPath, *next);
        const std::optional<QByteArray> bytes = co_await std::move(getting);
        if (!self)
            co_return;
        if (bytes) {
            m_shownSecond = second;
            m_frame = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes->toBase64());
            Q_EMIT frameChanged();
        }
        next = m_waiting;
        if (next && *next / 1000 == second)
            next.reset();
    }
    m_fetching = false;
}

} // namespace korvel
