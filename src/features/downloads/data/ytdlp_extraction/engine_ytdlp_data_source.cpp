/*
 * Runs one yt-dlp extraction through the native engine and translates both outcomes into the
 * domain's own types. extractInfo packs the options into the engine's arguments, awaits the
 * result, and hands a success to fromDto and the text of an engine failure to classify. The small
 * converters above the class narrow the engine's unsigned numbers to the signed ones of the
 * domain, dropping a value that does not fit instead of wrapping it.
 */
#include "features/downloads/data/ytdlp_extraction/engine_ytdlp_data_source.h"

#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib_api.h"

namespace korvel {

using ports::YtDlpErrorType;

namespace {

// Used for pixel sizes, where zero carries no information: 1080 passes, while 0 and 3000000000
// both become none.
std::optional<int> positiveInt(const std::optional<uint32_t>& value)
{
    if (!value || *value < 1 || *value > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(*value);
}

// Unlike positiveInt this lets zero through, so a view count of 0 stays 0; a value of 2^63 or more
// becomes none, since the cast would turn it negative.
std::optional<qint64> bounded(const std::optional<uint64_t>& value)
{
    if (!value || *value > static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(*value);
}

QList<ports::YtDlpSubtitleInfo> subtitlesOf(const QList<bridge::SubtitleInfoDto>& tracks)
{
    QList<ports::YtDlpSubtitleInfo> result;
    for (const auto& track : tracks)
        result.append({track.language, track.name});
    return result;
}

} // namespace

// The engine is held by reference and the path by value, so the engine must outlive this object
// and any extraction still running.
EngineYtDlpDataSource::EngineYtDlpDataSource(bridge::EngineLibApi& engine, QString binaryPath)
    : m_engine(engine)
    , m_binaryPath(std::move(binaryPath))
{
}

// The parameters are taken by value because the coroutine may suspend, and a caller's references
// could be gone when it resumes.
QCoro::Task<ports::YtDlpVideoInfo> EngineYtDlpDataSource::extractInfo(QString url, ports::YtDlpExtractOptions options)
{
    bridge::YtdlpExtractArgs args;
    args.tool.binaryPath = m_binaryPath;
    args.tool.cookiesFile = options.cookiesFile;
    args.tool.cookiesFromBrowser = options.cookiesFromBrowser;
    args.tool.proxyUrl = options.proxyUrl;
    args.url = url;
    args.extractorClient = options.extractorClient;
    // Zero or a negative number leaves the field as the arguments set it by default; cast to
    // uint64_t, -1 would ask for an almost endless timeout.
    if (options.timeoutSecs && *options.timeoutSecs > 0)
        args.timeoutSecs = static_cast<uint64_t>(*options.timeoutSecs);
    // The handler only saves the message, and the domain exception is thrown once the handler has
    // finished with the engine's one.
    std::optional<QString> failure;
    try {
        auto extraction = m_engine.ytdlpExtractInfo(args);
        const bridge::YtDlpVideoInfoDto dto = co_await std::move(extraction);
        co_return fromDto(dto);
    } catch (const bridge::EngineException& e) {
        failure = QString::fromUtf8(e.what());
    }
    // failure is set whenever this line is reached: success has returned above, and exceptions
    // other than EngineException pass straight through to the awaiting caller.
    throw classify(*failure);
}

QCoro::Task<std::shared_ptr<const ports::YouTubeAttemptPolicy>> EngineYtDlpDataSource::resolveYouTubeAttemptPolicy()
{
    co_return std::make_shared<ports::SingleAttemptPolicy>();
}

// Fields that cannot be converted are left unset one by one, so one bad number or date never loses
// the rest of the video's details.
ports::YtDlpVideoInfo EngineYtDlpDataSource::fromDto(const bridge::YtDlpVideoInfoDto& dto)
{
    ports::YtDlpVideoInfo info;
    info.title = dto.title;
    info.description = dto.description;
    info.uploader = dto.uploader;
    info.durationSeconds = bounded(dto.durationSeconds);
    info.viewCount = bounded(dto.viewCount);
    // QDate refuses impossible days: "20240229" is kept, while "20230229" leaves uploadDate unset.
    if (dto.uploadDate) {
        const QDate date = QDate::fromString(*dto.uploadDate, QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            info.uploadDate = date;
    }
    info.thumbnail = dto.thumbnail;
    info.platform = ports::YtDlpVideoInfo::platformFromExtractor(dto.extractor);
    for (const auto& f : dto.formats) {
        ports::YtDlpFormat format;
        format.formatId = f.formatId;
        format.ext = f.ext;
        format.height = positiveInt(f.height);
        format.width = positiveInt(f.width);
        format.filesize = bounded(f.filesize);
        // bounded accepts zero, but a format of 0 bytes has no usable size, so it is treated as
        // unknown.
        if (format.filesize && *format.filesize < 1)
            format.filesize.reset();
        format.vcodec = f.vcodec;
        format.acodec = f.acodec;
        format.fps = f.fps;
        format.tbr = f.tbr;
        format.formatNote = f.formatNote;
        if (f.language && !f.language->trimmed().isEmpty())
            format.language = f.language->trimmed();
        info.formats.append(format);
    }
    info.subtitles = subtitlesOf(dto.subtitles);
    info.automaticCaptions = subtitlesOf(dto.automaticCaptions);
    for (const auto& chapter : dto.chapters)
        info.chapters.append({chapter.title, chapter.startTime, chapter.endTime});
    info.isLive = dto.isLive;
    info.liveStatus = dto.liveStatus;
    info.releaseTimestamp = dto.releaseTimestamp;
    info.availability = dto.availability;
    return info;
}

// Picks the type by a case-sensitive search for each marker anywhere in the message, and the first
// row that matches wins. "yt-dlp error: Private" followed by the tool's text gives accessDenied; a
// message with no marker gives unknown. The whole message travels along in either case.
ports::YtDlpException EngineYtDlpDataSource::classify(const QString& engineMessage)
{
    // The engine reports "yt-dlp error: <Kind>" and the tool's own text.
    struct Kind {
        const char* word;
        YtDlpErrorType type;
    };
    // The markers must match the engine's wording exactly, and row order decides when the tool's
    // own text happens to contain a second marker.
    static const Kind kinds[] = {{"yt-dlp error: Unsupported", YtDlpErrorType::notFound},
                                 {"yt-dlp error: Private", YtDlpErrorType::accessDenied},
                                 {"yt-dlp error: LoginRequired", YtDlpErrorType::loginRequired},
                                 {"yt-dlp error: RateLimited", YtDlpErrorType::rateLimited},
                                 {"yt-dlp error: Unavailable", YtDlpErrorType::contentUnavailable},
                                 {"yt-dlp error: Network", YtDlpErrorType::networkError},
                                 {"yt-dlp timeout", YtDlpErrorType::timeout},
                                 {"Failed to execute yt-dlp", YtDlpErrorType::binaryNotFound}};
    for (const auto& kind : kinds) {
        if (engineMessage.contains(QLatin1String(kind.word)))
            return ports::YtDlpException(kind.type, engineMessage);
    }
    return ports::YtDlpException(YtDlpErrorType::unknown, engineMessage);
}

} // namespace korvel
