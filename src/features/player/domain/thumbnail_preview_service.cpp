/*
 * Serves preview frames from the cache and asks the extractor only on a miss. Disposal is checked
 * on both sides of the wait, since the service can end while a frame is being made.
 */
#include "features/player/domain/thumbnail_preview_service.h"

#include "features/player/domain/preview_frame_extractor.h"

#include <QStringList>
#include <algorithm>

namespace korvel {

QCoro::Task<std::optional<QByteArray>> ThumbnailPreviewService::getFrameAt(QString path, qint64 positionMs)
{
    const Lifetime life(m_disposal);
    if (!life)
        co_return std::nullopt;
    // Positions within a second share one entry: 5999 ms becomes second 5, extracted at 5000 ms.
    const qint64 second = std::max<qint64>(0, positionMs) / 1000;
    const QString key = path + QLatin1Char('@') + QString::number(second);
    if (std::optional<QByteArray> cached = m_cache.get(key))
        co_return cached;
    // This copy keeps the extractor alive through the wait, even if the service goes.
    const std::shared_ptr<PreviewFrameExtractor> frames = m_frames;
    auto extracting = frames->extractFrameAt(path, second * 1000);
    std::optional<QByteArray> frame = co_await std::move(extracting);
    // Must come before m_cache is touched again.
    if (!life)
        co_return std::nullopt;
    // Failures are not kept, so a later request tries again.
    if (frame)
        m_cache.put(key, *frame);
    co_return frame;
}

bool ThumbnailPreviewService::isAudioOnlyByExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    static const QStringList audio{QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".flac"),
                                   QStringLiteral(".opus"), QStringLiteral(".ogg"), QStringLiteral(".wav"),
                                   QStringLiteral(".aac"), QStringLiteral(".wma"), QStringLiteral(".aiff")};
    return audio.contains(path.mid(dot).toLower());
}

void ThumbnailPreviewService::dispose()
{
    // Ended first, so a request still waiting cannot refill the cleared cache.
    m_disposal.end();
    m_cache.clear();
}

} // namespace korvel
