/*
 * Stands in for YouTube behind the notifier's source interface. Source forwards each request to
 * the fake, which notes listings and extractions, waits if held is set, and then answers from the
 * listing function or the tables. Listing failures come back as a failed Result, while extraction
 * and preview failures are thrown. Tests set the tables before loading and must keep the fake
 * alive as long as any source made from it.
 */
#pragma once

#include "features/playlists/presentation/youtube_playlist_notifier.h"

#include <QCoroSignal>
#include <QObject>
#include <stdexcept>

namespace korvel::test {

// A YouTube that answers the playlist notifier from tables: listings by
// range, extractions and previews by id. While held, every call waits
// until the test releases it, so a test can interleave loads.
class YouTubeListingFake final : public QObject {
    Q_OBJECT
public:
    // Keeps the range as the notifier passed it, including a start of 0, so tests can compare the
    // raw request.
    struct Call {
        QString url;
        int start = 0;
        int end = 0;
    };
    // Filled before any waiting, so a held request is already visible here.
    QList<Call> calls;
    QStringList extracted;
    // The listing of a range; a failure when it answers none.
    std::function<std::optional<PlaylistListing>(const Call&)> listing;
    QHash<QString, PlaylistVideo> videos;
    QHash<QString, VideoPreview> previews;
    // Read once when a call comes in. Setting it back to false does not wake calls that already
    // wait; release does that.
    bool held = false;
    // Number of calls suspended right now. Tests wait for it to reach the expected count before
    // they release.
    int waiting = 0;
    QString failure = QStringLiteral("Playlist fetch failed: HTTP Error 404");

    static PlaylistVideo video(const QString& id, const QString& availability = {})
    {
        PlaylistVideo entry;
        entry.id = id;
        entry.title = QStringLiteral("Video ") + id;
        entry.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
        entry.thumbnail = QStringLiteral("https://i.ytimg.com/vi/") + id + QStringLiteral("/default.jpg");
        entry.channel = QStringLiteral("Channel");
        entry.durationSeconds = 185;
        // An empty text leaves the availability unset, which is different from storing an empty
        // value.
        if (!availability.isEmpty())
            entry.availability = availability;
        return entry;
    }
    // Positions start..end of a playlist of `total` entries with ids "p<position>".
    static PlaylistListing range(const QString& id, std::optional<qint64> total, int start, int end)
    {
        PlaylistInfo info;
        info.id = id;
        info.title = QStringLiteral("Coast road");
        info.uploader = QStringLiteral("Ada");
        info.videoCount = total;
        QList<PlaylistVideo> entries;
        // A known total cuts the range: 101 to 200 of 150 gives 101 to 150, and a start past the
        // total gives no entries. Without a total the range is filled up to its end.
        const int last = total ? std::min<int>(end, int(*total)) : end;
        // Positions count from 1, so a start of 0 gives the same entries as a start of 1.
        for (int position = std::max(1, start); position <= last; ++position)
            entries.append(video(QStringLiteral("p%1").arg(position)));
        return {info, entries};
    }

    // Wakes all calls waiting at this moment. The signal is not remembered and held is unchanged,
    // so a call made afterwards waits for another release.
    void release() { Q_EMIT released(); }

    // The notifier's source over this fake; the fake outlives it.
    std::shared_ptr<PlaylistListingSource> source() { return std::make_shared<Source>(*this); }

Q_SIGNALS:
    void released();

private:
    class Source final : public PlaylistListingSource {
    public:
        explicit Source(YouTubeListingFake& fake)
            : m_fake(fake)
        {
        }
        QCoro::Task<Result<PlaylistListing>> list(QString url, int start, int end, PlaylistListingAuthentication,
                                                  std::optional<QString>) override
        {
            return m_fake.answerListing(Call{url, start, end});
        }
        QCoro::Task<PlaylistVideo> extractVideo(QString url, PlaylistListingAuthentication,
                                                std::optional<QString>) override
        {
            return m_fake.answerExtraction(url);
        }
        QCoro::Task<VideoPreview> preview(QString url) override { return m_fake.answerPreview(url); }
        // The co_return after the throw is what makes this a coroutine. The exception is therefore
        // stored in the task and appears when it is awaited, instead of leaving the call itself.
        QCoro::Task<CookieFile> cookieFile(QString) override
        {
            throw std::runtime_error("no web view");
            co_return CookieFile{};
        }
        std::optional<QString> cookiesFromBrowser() const override { return QStringLiteral("firefox"); }
        std::optional<QString> proxyUrl() const override { return std::nullopt; }

    private:
        YouTubeListingFake& m_fake;
    };

    QCoro::Task<> holdWhileAsked()
    {
        if (!held)
            co_return;
        ++waiting;
        co_await qCoro(this, &YouTubeListingFake::released);
        --waiting;
    }
    // Takes the call by value: the caller passes a temporary, which would be gone by the time a
    // held request resumes.
    QCoro::Task<Result<PlaylistListing>> answerListing(Call call)
    {
        calls.append(call);
        auto holding = holdWhileAsked();
        co_await std::move(holding);
        // Asked only after the hold, so the answer reflects what the test has set up by the time
        // of the release.
        const std::optional<PlaylistListing> answer = listing ? listing(call) : std::nullopt;
        if (!answer)
            co_return Result<PlaylistListing>::failure(std::runtime_error(failure.toStdString()));
        co_return Result<PlaylistListing>::success(*answer);
    }
    QCoro::Task<PlaylistVideo> answerExtraction(QString url)
    {
        // Everything after "v=" counts as the id, so further parameters in the link would become
        // part of it and miss the table.
        const QString id = url.section(QStringLiteral("v="), 1);
        extracted.append(id);
        auto holding = holdWhileAsked();
        co_await std::move(holding);
        if (!videos.contains(id))
            throw std::runtime_error("ERROR: Video unavailable");
        co_return videos.value(id);
    }
    QCoro::Task<VideoPreview> answerPreview(QString url)
    {
        const QString id = url.section(QStringLiteral("v="), 1);
        auto holding = holdWhileAsked();
        co_await std::move(holding);
        if (!previews.contains(id))
            throw std::runtime_error("no preview");
        co_return previews.value(id);
    }
};

} // namespace korvel::test
