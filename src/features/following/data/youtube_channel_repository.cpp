/*
 * Reads channel listings and channel facts through the engine and turns its records into the
 * domain types. The public methods copy what they need out of the repository and run a free
 * coroutine inside runCatching, so a timeout or engine error comes back as a failed result. Each
 * request is raced against a timer, and the object for the tool's private file lives as long as
 * that wait. The address helpers reduce any channel page to its root, from which the metadata
 * request builds the about page.
 */
#include "features/following/data/youtube_channel_repository.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "core/errors/app_exception.h"
#include "core/utils/async/await_within.h"
#include "core/utils/required_port.h"
#include "core/utils/url/uri.h"
#include "features/media_types/domain/native_playlist_records.h"
#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"

#include <QRegularExpression>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// The engine's own limit plus a margin, so its answer wins when both are near.
constexpr std::chrono::seconds kListingWait{62};
constexpr std::chrono::seconds kMetadataWait{22};

// Page names that channelRootUrl strips from the end of an address. The list is built once, on
// first use.
const QStringList& channelTabNames()
{
    static const QStringList names{u"about"_s,    u"channels"_s, u"community"_s, u"featured"_s,
                                   u"playlists"_s, u"shorts"_s,   u"streams"_s,   u"videos"_s};
    return names;
}

// An unknown count stays empty instead of turning into zero.
std::optional<qint64> channelCountOf(const std::optional<uint64_t>& value)
{
    return value ? std::optional<qint64>(qint64(*value)) : std::nullopt;
}

QCoro::Task<ChannelRangeLoad> loadChannelRange(std::shared_ptr<const bridge::EngineApiSource> engine,
                                               std::shared_ptr<TimerSource> timers,
                                               bridge::YtdlpToolArgs tool, QString privateFolder, QString url,
                                               int startIndex, int endIndex) {
    // Must run before tool is moved into the request. The returned object stays in the coroutine
    // frame, so it is released only after the answer, the timeout or an error.
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, privateFolder);
    // Negative indexes are raised to 0 first; cast directly, -1 would become 4294967295.
    auto listing = engine->api().ytdlpGetChannelInfo(std::move(tool), url, uint32_t(std::max(0, startIndex)),
                                                     uint32_t(std::max(0, endIndex)));
    const std::optional<std::pair<bridge::ChannelInfoDto, QList<bridge::PlaylistVideoDto>>> answer =
        co_await awaitWithin(*timers, kListingWait, std::move(listing));
    // No value means the timer won; an engine error is thrown from the wait itself.
    if (!answer)
        throw AppException::network(u"Channel info request timed out after 60s"_s);
    ChannelRangeLoad load;
    load.channel = YouTubeChannelRepository::mapNativeChannelDto(answer->first);
    for (const bridge::PlaylistVideoDto& video : answer->second)
        load.videos.append(YouTubeChannelRepository::mapNativeVideoDto(video));
    co_return load;
}

QCoro::Task<ChannelInfo> loadChannelMetadata(std::shared_ptr<const bridge::EngineApiSource> engine,
                                             std::shared_ptr<TimerSource> timers, bridge::YtdlpToolArgs tool,
                                             QString privateFolder, QString url) {
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, privateFolder);
    // Taken from the requested address, as the fallback for an answer that names no page of its
    // own.
    const QString rootUrl = YouTubeChannelRepository::channelRootUrl(url);
    auto request = engine->api().ytdlpGetChannelMetadata(std::move(tool),
                                                         YouTubeChannelRepository::channelAboutUrl(url));
    const std::optional<bridge::ChannelInfoDto> answer = co_await awaitWithin(*timers, kMetadataWait, std::move(request));
    if (!answer)
        throw AppException::network(u"Channel metadata request timed out"_s);
    ChannelInfo info = YouTubeChannelRepository::mapNativeChannelDto(*answer);
    // The about page answers for the channel; its root is what a listing starts from.
    info.webpageUrl = info.webpageUrl.trimmed().isEmpty() ? rootUrl
                                                          : YouTubeChannelRepository::channelRootUrl(info.webpageUrl);
    co_return info;
}

} // namespace

YouTubeChannelRepository::YouTubeChannelRepository(Settings settings,
                                                   std::shared_ptr<const bridge::EngineApiSource> engine,
                                                   std::shared_ptr<TimerSource> timers)
    : m_settings(std::move(settings))
    , m_engine(requiredPort(std::move(engine), "YouTubeChannelRepository", "EngineApiSource"))
    , m_timers(std::move(timers)) {}

// The end index comes before the start index here, while loadChannelRange takes start first. Both
// are plain ints, so the compiler does not notice a swap.
QCoro::Task<Result<ChannelRangeLoad>> YouTubeChannelRepository::getChannelRange(int endIndex, int startIndex, QString url,
                                                                                std::optional<QString> proxyUrl) const
{
    // The lambda works on these copies and not on members, so the request does not depend on this
    // object once the coroutine has suspended.
    const std::shared_ptr<const bridge::EngineApiSource> engine = m_engine;
    std::shared_ptr<TimerSource> timers = m_timers;
    bridge::YtdlpToolArgs tool = m_settings.toolArgs(std::move(proxyUrl));
    auto pending = runCatching<ChannelRangeLoad>(
        [=, folder = m_settings.privateFolder]() {
            return loadChannelRange(engine, timers, tool, folder, url, startIndex, endIndex);
        });
    co_return co_await std::move(pending);
}

// Same request as getChannelRange, reduced to the channel and its videos; a failure passes on the
// original exception.
QCoro::Task<Result<ChannelListing>> YouTubeChannelRepository::getChannelInfo(int endIndex,
                                                                             std::optional<QString> proxyUrl,
                                                                             int startIndex, QString url) const
{
    const Result<ChannelRangeLoad> load = co_await getChannelRange(endIndex, startIndex, std::move(url),
                                                                   std::move(proxyUrl));
    if (load.isFailure())
        co_return Result<ChannelListing>::failure(load.exceptionOrNull());
    co_return Result<ChannelListing>::success({load.dataOrThrow().channel, load.dataOrThrow().videos});
}

QCoro::Task<Result<ChannelInfo>> YouTubeChannelRepository::getChannelMetadata(QString url,
                                                                             std::optional<QString> proxyUrl) const
{
    const std::shared_ptr<const bridge::EngineApiSource> engine = m_engine;
    std::shared_ptr<TimerSource> timers = m_timers;
    bridge::YtdlpToolArgs tool = m_settings.toolArgs(std::move(proxyUrl));
    auto pending = runCatching<ChannelInfo>([=, folder = m_settings.privateFolder]() {
        return loadChannelMetadata(engine, timers, tool, folder, url);
    });
    co_return co_await std::move(pending);
}

QString YouTubeChannelRepository::channelRootUrl(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    static const QRegularExpression schemed(u"^https?://"_s);
    const QString withScheme = schemed.match(trimmed).hasMatch() ? trimmed : u"https://"_s + trimmed;
    const std::optional<Uri> uri = Uri::tryParse(withScheme);
    if (uri && !uri->host().isEmpty()) {
        QStringList segments;
        try {
            segments = uri->pathSegments();
        } catch (const UriFormatError&) {
            // A path that cannot be decoded, for example for a broken percent escape, is split as
            // raw text instead of failing the call.
            segments = uri->path().split(QLatin1Char('/'));
        }
        // Empty parts from doubled or trailing slashes go first; a trailing one would hide the tab
        // name from the loop below.
        segments.removeAll(QString());
        while (!segments.isEmpty() && channelTabNames().contains(segments.last()))
            segments.removeLast();
        const QString scheme = uri->scheme().isEmpty() ? u"https"_s : uri->scheme();
        QString root = scheme + u"://"_s + uri->authorityHost();
        if (uri->port())
            root += QLatin1Char(':') + QString::number(*uri->port());
        if (!segments.isEmpty())
            root += QLatin1Char('/') + segments.join(QLatin1Char('/'));
        return root;
    }
    // Text that does not parse or has no host is trimmed as a plain string, without a scheme being
    // added. The slashes must go before the suffixes are compared.
    static const QRegularExpression trailingSlashes(u"/+$"_s);
    QString out = trimmed;
    out.remove(trailingSlashes);
    for (const QString& tab : channelTabNames()) {
        const QString suffix = QLatin1Char('/') + tab;
        if (out.endsWith(suffix))
            out.chop(suffix.size());
    }
    return out;
}

QString YouTubeChannelRepository::channelAboutUrl(const QString& url)
{
    const QString root = channelRootUrl(url);
    if (!root.isEmpty() && !root.endsWith(u"/about"_s))
        return root + u"/about"_s;
    return root;
}

// The copy shares the engine and timers with this object, whose own settings stay as they are.
YouTubeChannelRepository YouTubeChannelRepository::copyWith(std::optional<QString> cookiesPath) const
{
    return YouTubeChannelRepository(m_settings.withCookies(std::move(cookiesPath)), m_engine, m_timers);
}

// Filled by position, so the order must follow the fields of ChannelInfo. Neighbours of the same
// type, such as title and id, would swap without a compile error.
ChannelInfo YouTubeChannelRepository::mapNativeChannelDto(const bridge::ChannelInfoDto& dto)
{
    return ChannelInfo{dto.id,
                       dto.title,
                       dto.uploader,
                       dto.uploaderId,
                       dto.thumbnail,
                       dto.description,
                       channelCountOf(dto.subscriberCount),
                       dto.videoCount ? std::optional<qint64>(*dto.videoCount) : std::nullopt,
                       dto.webpageUrl};
}

PlaylistVideo YouTubeChannelRepository::mapNativeVideoDto(const bridge::PlaylistVideoDto& dto)
{
    return playlistVideoFromNative(dto);
}

} // namespace korvel
