/*
 * Stands in for the two loading ports of source browsing, so tests can run listings and single
 * extractions from scripted data. A test sets an answer callback on a fake, hands loader() or
 * extractor() to the code under test, then reads the recorded calls from the same fake. The
 * handed-out objects hold a raw pointer back to their fake, so the fake must stay in place and
 * outlive them. The free functions build matching data, and listedRange turns a recorded call into
 * the slice that a source of a given size would return.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_request.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvel::test {

using PlaylistListingResult = Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>>;

inline PlaylistVideo browseVideo(const QString& id, const QString& channel = QStringLiteral("Channel")) {
    PlaylistVideo video;
    video.id = id;
    video.title = QStringLiteral("Video ") + id;
    video.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    video.thumbnail = QStringLiteral("https://i.ytimg.com/vi/") + id + QStringLiteral("/default.jpg");
    video.channel = channel;
    return video;
}

// Videos "v<first>".."v<last>" as a source lists them at those positions.
inline QList<PlaylistVideo> browseVideos(int first, int last) {
    QList<PlaylistVideo> videos;
    for (int position = first; position <= last; ++position)
        videos.append(browseVideo(QStringLiteral("v%1").arg(position)));
    return videos;
}

// The hint comes from the real UrlClassifierService rather than a hand-made value, so a change in
// how it classifies an address reaches the tests that build requests here.
inline SourceBrowseRequest browseRequest(const QString& input, int pageNumber = 1,
                                         std::optional<QString> cursor = std::nullopt) {
    SourceBrowseRequest request;
    request.hint = UrlClassifierService().classifySource(input);
    request.pageNumber = pageNumber;
    request.cursor = std::move(cursor);
    return request;
}

// The text lookup hands back the key itself, so a test compares the message with a key and needs
// no translations loaded.
inline QString browseFailureMessage(const std::exception_ptr& error) {
    return AppExceptionX::readableMessage(error, [](const QString& key) { return key; });
}

// A listing repository that answers ranges from a script and records what it was asked.
struct FakeListing {
    struct Call {
        QString url;
        int startIndex = 0;
        int endIndex = 0;
        std::optional<QString> proxyUrl;
    };
    // Must be set before the first load: calling an empty std::function throws
    // std::bad_function_call.
    std::function<PlaylistListingResult(const Call&)> answer;
    QList<Call> calls;

    std::shared_ptr<PlaylistRangeLoader> loader() { return std::make_shared<Loader>(this); }

private:
    class Loader final : public PlaylistRangeLoader {
    public:
        explicit Loader(FakeListing* listing)
            : m_listing(listing) {}
        QCoro::Task<PlaylistListingResult> loadRange(QString url, int startIndex, int endIndex,
                                                     std::optional<QString> proxyUrl) override {
            const Call call{url, startIndex, endIndex, proxyUrl};
            m_listing->calls.append(call);
            co_return m_listing->answer(call);
        }

    private:
        FakeListing* m_listing;
    };
};

// The listed videos of a source of `size` items, cut to the asked range.
inline PlaylistListingResult listedRange(const FakeListing::Call& call, int size, PlaylistInfo info = {}) {
    // An index of 0 means an open end: 0 and 0 over size 45 gives v1 to v45. Asking 41 to 60 of 45
    // is cut to v41 to v45, and asking 46 to 60 gives first 46 and last 45, so the loop in
    // browseVideos adds nothing and the result is a success with an empty list.
    const int first = call.startIndex == 0 ? 1 : call.startIndex;
    const int last = call.endIndex == 0 ? size : std::min(call.endIndex, size);
    return PlaylistListingResult::success({info, browseVideos(first, last)});
}

// A single extraction that answers by URL and records its calls and their proxies.
struct FakeExtractor {
    std::function<std::optional<YtDlpVideoInfo>(const QString& url)> answer;
    QStringList calls;
    // Runs parallel to calls: both are appended once per extraction, so the same index in both
    // belongs to the same request.
    QList<std::optional<QString>> proxies;

    std::shared_ptr<MediaInfoExtractor> extractor() { return std::make_shared<Extractor>(this); }

private:
    class Extractor final : public MediaInfoExtractor {
    public:
        explicit Extractor(FakeExtractor* extractor)
            : m_extractor(extractor) {}
        QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, std::optional<QString> proxyUrl) override {
            m_extractor->calls.append(url);
            m_extractor->proxies.append(proxyUrl);
            const std::optional<YtDlpVideoInfo> info =
                m_extractor->answer ? m_extractor->answer(url) : std::nullopt;
            // An unset callback and an answer of nullopt end up here alike. Thrown inside a
            // coroutine, the exception is kept in the task and reaches the caller when it awaits.
            if (!info)
                throw PlainException(QStringLiteral("ERROR: Video unavailable"));
            co_return *info;
        }

    private:
        FakeExtractor* m_extractor;
    };
};

inline YtDlpVideoInfo extractedVideo(const QString& id) {
    YtDlpVideoInfo info;
    info.id = id;
    info.title = QStringLiteral("Extracted ") + id;
    info.uploader = QStringLiteral("Uploader");
    info.webpageUrl = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    return info;
}

} // namespace korvel::test
