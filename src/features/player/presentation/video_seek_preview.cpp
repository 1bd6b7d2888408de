/*
 * Turns pointer moves over the seek bar into a chapter title at once and a video frame a little
 * later. A move goes from hover through a rest timer to request, which either starts fetch or
 * leaves its position for the running one. The generation number ties them together: a frame is
 * shown only if no newer request, leave or dispose has raised the number since it was asked for.
 */
#include "features/player/presentation/video_seek_preview.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"

#include <QPointer>
#include <cmath>

namespace korvel {

namespace {

// How long the pointer rests over the bar before a frame is asked for.
constexpr Microseconds restBeforeFrame = std::chrono::milliseconds(100);

} // namespace

// Without tools there is no preview service, and only chapters are shown. The audio check reads
// the member, since the parameter has been moved from by then.
VideoSeekPreview::VideoSeekPreview(DownloadEntity download, QString mediaPath, std::shared_ptr<PreviewFrameExtractor> tools,
                                   std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_download(std::move(download))
    , m_mediaPath(std::move(mediaPath))
    , m_previews(tools ? std::make_unique<ThumbnailPreviewService>(std::move(tools)) : nullptr)
    , m_timers(std::move(timers))
    , m_audioOnly(ThumbnailPreviewService::isAudioOnlyByExtension(m_mediaPath))
{
}

VideoSeekPreview::~VideoSeekPreview() { dispose(); }

void VideoSeekPreview::dispose()
{
    // Makes the answer of a running fetch stale, so it is not shown.
    ++m_generation;
    m_rest.reset();
    m_waiting.reset();
    if (m_previews)
        m_previews->dispose();
}

void VideoSeekPreview::setChapter(const QString& title)
{
    if (title == m_chapter)
        return;
    m_chapter = title;
    Q_EMIT chapterChanged();
}

void VideoSeekPreview::hover(double positionMs)
{
    // A position left of the bar's start counts as 0.
    const qint64 position = std::max<qint64>(0, std::llround(positionMs));
    // The scene hands the pointer on again with every frame a playing video
    // draws; only a move restarts the rest.
    if (m_hoveredMs == position)
        return;
    m_hoveredMs = position;
    const std::optional<ChapterInfo> chapter =
        PlayerChapterService::getCurrentChapter(m_download.chapters(), double(position) / 1000.0);
    setChapter(chapter ? chapter->title : QString());
    if (!showsFrames())
        return;
    const Lifetime life(this);
    m_rest = m_timers->singleShot(restBeforeFrame, [this, life, position] {
        if (life)
            request(position);
    });
}

void VideoSeekPreview::leave()
{
    m_hoveredMs.reset();
    ++m_generation;
    m_rest.reset();
    m_waiting.reset();
    // Forgotten with the frame; otherwise coming back to the same second would ask for nothing and
    // show nothing.
    m_shownSecond.reset();
    setChapter({});
    if (!m_frame.isEmpty()) {
        m_frame.clear();
        Q_EMIT frameChanged();
    }
}

void VideoSeekPreview::request(qint64 positionMs)
{
    // The frame of that second is the one shown: nothing to ask.
    if (!m_hoveredMs || m_shownSecond == positionMs / 1000)
        return;
    // The number goes up even when the request has to wait, so the frame being fetched is already
    // outdated and will be dropped.
    const Request asked{++m_generation, positionMs};
    if (m_fetching)
        m_waiting = asked;
    else
        detach(fetch(asked), this);
}

QCoro::Task<> VideoSeekPreview::fetch(Request request)
{
    const Lifetime life(this);
    m_fetching = true;
    std::optional<Request> next = request;
    while (next) {
        auto getting = m_previews->getFrameAt(m_mediaPath, next->positionMs);
        const std::optional<QByteArray> bytes = co_await std::move(getting);
        // The preview may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!life)
            co_return;
        // A failed frame keeps the one shown.
        if (bytes && m_hoveredMs && next->generation == m_generation) {
            // Kept in whole seconds: after a frame for 12500 ms, a rest at 12900 ms asks for
            // nothing.
            m_shownSecond = next->positionMs / 1000;
            m_frame = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes->toBase64());
            Q_EMIT frameChanged();
        }
        // Only the newest waiting request is left: if B and then C arrive while A runs, B is never
        // fetched.
        next = std::exchange(m_waiting, std::nullopt);
        if (next && next->generation != m_generation)
            next.reset();
    }
    // Nothing suspends between finding no waiting request and this line, so none can be left
    // behind.
    m_fetching = false;
}

} // namespace korvel
