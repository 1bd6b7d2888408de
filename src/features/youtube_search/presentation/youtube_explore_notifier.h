#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/async/lifetime.h"
#include "features/youtube_search/domain/youtube_search_result.h"
#include "features/ytdlp/domain/ytdlp_extract_options.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;
class YouTubeSearchNotifier;

enum class ExploreMode { discovery, searchResults };

// Which page the Explore screen shows and the details of its selected video.
struct YouTubeExploreState {
    ExploreMode mode = ExploreMode::discovery;
    std::optional<YouTubeSearchResult> selectedVideo;
    // Shared, since a listing of formats is long and never changes once read.
    std::shared_ptr<const YtDlpVideoInfo> videoDetail;
    bool isLoadingDetail = false;
    std::optional<QString> detailError;

    bool operator==(const YouTubeExploreState&) const = default;
};

// What a detail load reads and runs: the cookie browsers, the proxy and
// yt-dlp's extraction.
class ExploreDetailSource {
public:
    virtual ~ExploreDetailSource() = default;
    // The browser chosen for cookies, none when none is.
    virtual std::optional<QString> cookiesFromBrowser() = 0;
    virtual QStringList cookiesFromBrowserFallbackChain() = 0;
    virtual std::optional<QString> proxyUrl() = 0;
    // Throws YtDlpException for a classified failure.
    virtual QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) = 0;
};

// The Explore screen's page, selection and details. A detail load tries the
// configured cookies, then each other browser's, then other YouTube player
// clients, moving on only past a sign-in, a bot wall or a missing format. A
// newer selection cancels the load before it.
class YouTubeExploreNotifier final : public StateNotifier<YouTubeExploreState> {
    Q_OBJECT
public:
    YouTubeExploreNotifier(std::shared_ptr<YouTubeSearchNotifier> search,
                           std::shared_ptr<ExploreDetailSource> details, QObject* parent = nullptr);
    ~YouTubeExploreNotifier() override;

    void switchToSearch(const QString& query, bool channelsOnly);
    void backToDiscovery();
    void selectVideo(const YouTubeSearchResult& result);
    void clearSelection();

private:
    void cancelDetailLoad();
    QCoro::Task<> loadVideoDetail(QString url, std::shared_ptr<ProcessCancellation> cancellation);

    std::shared_ptr<YouTubeSearchNotifier> m_search;
    std::shared_ptr<ExploreDetailSource> m_details;
    std::shared_ptr<ProcessCancellation> m_detailCancellation;
};

} // namespace korvel
