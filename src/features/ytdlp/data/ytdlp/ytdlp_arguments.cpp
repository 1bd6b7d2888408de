#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"

#include "core/network/proxy_url.h"
#include "core/utils/blank_text.h"
#include "core/utils/files/file_utils.h"
#include "engine/ytdlp_progress/progress_line_parser.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {
const QString kDefaultTemplate = QStringLiteral("%(title)s.%(ext)s");

// yt-dlp reads "%" in a file argument as a template field.
QString escapeTemplate(const QString& path) {
    return QString(path).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// One line of the identity sidecar: the video id with the format chosen as a
// whole, and each format of a merged download. A run of one format leaves
// "requested" as an empty object, which the recovery records turn into the
// empty list before reading the sidecar.
const QString kIdentityFormatKeys = QStringLiteral(
    "format_id,protocol,ext,vcodec,acodec,height,fps,language,audio_channels,filesize,filesize_approx");
const QString kIdentityRecordTemplate = QStringLiteral("{\"selected\":%(.{id,") + kIdentityFormatKeys +
                                        QStringLiteral("})j,\"requested\":%(requested_formats.:.{") +
                                        kIdentityFormatKeys + QStringLiteral("}|[])j}");

// One value in yt-dlp's configuration syntax (shell-like words): quoted, with
// line breaks removed so a value can never start another option.
QString configWord(QString value) {
    value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

bool isCompactDate(const std::optional<QString>& text) {
    static const QRegularExpression date(QStringLiteral("^\\d{8}$"));
    return text && date.match(*text).hasMatch();
}

void formatArguments(const YtDlpDownloadOptions& o, QStringList& args) {
    if (!isBlank(o.format)) {
        args << QStringLiteral("-f") << *o.format;
    }
    if (!isBlank(o.sortOptions)) {
        args << QStringLiteral("-S") << *o.sortOptions;
    }
    if (o.extractAudio) {
        args << QStringLiteral("-x") << QStringLiteral("--audio-format")
             << (isBlank(o.audioFormat) ? QStringLiteral("mp3") : *o.audioFormat);
        if (o.audioBitrateKbps && *o.audioBitrateKbps > 0) {
            args << QStringLiteral("--audio-quality") << QString::number(*o.audioBitrateKbps) + QLatin1Char('K');
        }
        return;
    }
    if (!isBlank(o.mergeFormatPriority)) {
        args << QStringLiteral("--merge-output-format") << *o.mergeFormatPriority;
    } else if (!isBlank(o.videoFormat)) {
        args << QStringLiteral("--merge-output-format") << *o.videoFormat;
    }
    if (!isBlank(o.recodeVideo)) {
        args << QStringLiteral("--recode-video") << *o.recodeVideo;
    } else if (!isBlank(o.remuxVideo)) {
        args << QStringLiteral("--remux-video") << *o.remuxVideo;
    } else if (o.downloadOptions.forceRemux && !isBlank(o.videoFormat)) {
        args << QStringLiteral("--remux-video") << *o.videoFormat;
    }
}

void subtitleArguments(const YtDlpSubtitleOptions& s, QStringList& args) {
    if (!s.enabled) {
        return;
    }
    if (!s.autoOnly) {
        args << QStringLiteral("--write-subs");
    }
    if (s.autoCaptions || s.autoOnly) {
        args << QStringLiteral("--write-auto-subs");
    }
    QStringList languages;
    for (const auto& code : s.languages) {
        if (FileUtils::isSafeSubtitleLanguageCode(code)) {
            languages << code;
        }
    }
    if (!languages.isEmpty()) {
        args << QStringLiteral("--sub-langs") << languages.join(QLatin1Char(','));
    }
    if (!isBlank(s.format)) {
        args << QStringLiteral("--convert-subs") << *s.format;
    }
    if (s.embed) {
        args << QStringLiteral("--embed-subs");
    }
}

void postProcessingArguments(const YtDlpDownloadOptions& o, QStringList& args) {
    const std::pair<bool, const char*> switches[] = {
        {o.downloadOptions.writeThumbnail, "--write-thumbnail"},
        {o.downloadOptions.embedThumbnail, "--embed-thumbnail"},
        {o.downloadOptions.embedMetadata, "--embed-metadata"},
        {o.downloadOptions.embedChapters, "--embed-chapters"},
        {o.splitChapters, "--split-chapters"},   {o.liveFromStart, "--live-from-start"},
        {o.skipDownload, "--skip-download"},
    };
    for (const auto& [on, flag] : switches) {
        if (on) {
            args << QString::fromLatin1(flag);
        }
    }
    if (o.sponsorBlock.enabled) {
        const QString categories =
            o.sponsorBlock.categories.isEmpty() ? QStringLiteral("default") : o.sponsorBlock.categories.join(',');
        args << (o.sponsorBlock.action == QLatin1String("mark") ? QStringLiteral("--sponsorblock-mark")
                                                                  : QStringLiteral("--sponsorblock-remove"))
             << categories;
    }
    for (const auto& range : o.selectedChapterRanges) {
        if (range.endSeconds > range.startSeconds && range.startSeconds >= 0) {
            args << QStringLiteral("--download-sections")
                 << QStringLiteral("*%1-%2").arg(range.startSeconds).arg(range.endSeconds);
        }
    }
    if (o.forceKeyframesAtCuts) {
        args << QStringLiteral("--force-keyframes-at-cuts");
    }
    if (!isBlank(o.customPostprocessorArgs)) {
        args << QStringLiteral("--postprocessor-args") << *o.customPostprocessorArgs;
    }
}

void selectionArguments(const YtDlpDownloadOptions& o, QStringList& args) {
    if (o.downloadOptions.archiveEnabled && !isBlank(o.downloadOptions.archiveFile)) {
        args << QStringLiteral("--download-archive") << *o.downloadOptions.archiveFile;
    }
    if (isCompactDate(o.downloadOptions.dateAfter)) {
        args << QStringLiteral("--dateafter") << *o.downloadOptions.dateAfter;
    }
    if (isCompactDate(o.downloadOptions.dateBefore)) {
        args << QStringLiteral("--datebefore") << *o.downloadOptions.dateBefore;
    }
    QStringList filters;
    if (o.downloadOptions.minDuration && *o.downloadOptions.minDuration > 0) {
        filters << QStringLiteral("duration>=%1").arg(*o.downloadOptions.minDuration);
    }
    if (o.downloadOptions.maxDuration && *o.downloadOptions.maxDuration > 0) {
        filters << QStringLiteral("duration<=%1").arg(*o.downloadOptions.maxDuration);
    }
    if (!filters.isEmpty()) {
        args << QStringLiteral("--match-filters") << filters.join(QStringLiteral(" & "));
    }
}

void networkArguments(const YtDlpDownloadOptions& o, Brand brand, QStringList& args) {
    args << ytdlpProxyArgs(normalizeProxyUrl(o.downloadOptions.proxyUrl));
    args << ytdlpGeoBypassArgs(o.downloadOptions.geoBypassCountry, o.downloadOptions.geoBypass, brand);
    args << QStringLiteral("--socket-timeout") << QString::number(std::max(1, o.downloadOptions.socketTimeout));
    args << QStringLiteral("--retries") << QString::number(std::max(0, o.downloadOptions.maxRetries));
    if (o.downloadOptions.httpChunkSizeMb > 0) {
        args << QStringLiteral("--http-chunk-size")
             << QString::number(o.downloadOptions.httpChunkSizeMb) + QLatin1Char('M');
    }
    args << QStringLiteral("-N") << QString::number(std::max(1, o.downloadOptions.numSegments));
    if (o.downloadOptions.speedLimitBytes && *o.downloadOptions.speedLimitBytes > 0) {
        args << QStringLiteral("--limit-rate") << QString::number(*o.downloadOptions.speedLimitBytes);
    }
    if (!isBlank(o.userAgent)) {
        args << QStringLiteral("--user-agent") << *o.userAgent;
    }
    if (!isBlank(o.jsRuntimePath)) {
        args << QStringLiteral("--js-runtimes") << QStringLiteral("deno:") + *o.jsRuntimePath;
    }
    if (!o.youtubePlayerClients.isEmpty()) {
        args << QStringLiteral("--extractor-args")
             << QStringLiteral("youtube:player_client=") + o.youtubePlayerClients.join(QLatin1Char(','));
    }
}
} // namespace

bool ytdlpUsesHttpChunking(const QString& url) {
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    const QString path = parsed.path().toLower();
    return !path.endsWith(QLatin1String(".m3u8")) && !path.endsWith(QLatin1String(".mpd")) &&
           !path.endsWith(QLatin1String(".f4m"));
}

std::optional<QString> ytdlpProxyWithCredentials(const std::optional<QString>& proxyUrl) {
    const auto normalized = normalizeProxyUrl(proxyUrl);
    if (!normalized) {
        return std::nullopt;
    }
    const auto endpoint = parseProxyEndpoint(*normalized);
    return endpoint && endpoint->user ? normalized : std::nullopt;
}

QString confinedOutputTemplate(const QString& outputTemplate) {
    QString confined = outputTemplate;
    confined.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    confined.remove(QChar(0));
    static const QRegularExpression onlyDots(QStringLiteral("^[.\\s]*$"));
    return onlyDots.match(confined).hasMatch() ? kDefaultTemplate : confined;
}

QStringList ytdlpDownloadArguments(const YtDlpDownloadRequest& request, const YtDlpRunFiles& files) {
    const auto& o = request.options;
    QStringList args{QStringLiteral("--ignore-config"), QStringLiteral("--no-colors"),
                     QStringLiteral("--no-playlist"),   QStringLiteral("--no-mtime"),
                     QStringLiteral("-P"),              files.mediaFolder.isEmpty() ? files.workspace : files.mediaFolder,
                     QStringLiteral("-o"),              confinedOutputTemplate(request.outputTemplate)};
    for (const auto argument : engine::progressTemplateArguments()) {
        args << QString::fromUtf8(argument.data(), qsizetype(argument.size()));
    }
    args << QStringLiteral("--print-to-file") << QStringLiteral("after_move:filepath")
         << escapeTemplate(files.finalPathFile);
    if (files.identitySidecar) {
        args << QStringLiteral("--print-to-file") << QStringLiteral("video:") + kIdentityRecordTemplate
             << escapeTemplate(*files.identitySidecar);
    }
    if (files.privateConfig) {
        args << QStringLiteral("--config-locations") << *files.privateConfig;
    }
    if (files.ffmpegPath) {
        args << QStringLiteral("--ffmpeg-location") << *files.ffmpegPath;
    }
    args << FileUtils::windowsTrimFilenamesArgs({request.outputFolder, files.workspace});
    formatArguments(o, args);
    subtitleArguments(request.subtitles, args);
    postProcessingArguments(o, args);
    // Run by yt-dlp as a post-processor of its own, which runs before its
    // metadata, thumbnail and chapter steps; no output template reads a
    // command without fields, and the path is quoted for the shell that runs it.
    if (files.asTransferred && !files.asTransferred->contains(QRegularExpression(QStringLiteral("['%;{\\n]")))) {
        args << QStringLiteral("--use-postprocessor")
             << QStringLiteral("Exec:exec_cmd=ln -f -- {} '") + *files.asTransferred
                    + QStringLiteral("';when=post_process");
    }
    selectionArguments(o, args);
    networkArguments(o, files.brand, args);
    if (files.cookieLease) {
        args << QStringLiteral("--cookies") << *files.cookieLease;
    } else if (!isBlank(request.cookiesFromBrowser)) {
        args << QStringLiteral("--cookies-from-browser") << request.cookiesFromBrowser->trimmed();
    }
    if (files.infoJson) {
        args << QStringLiteral("--load-info-json") << *files.infoJson;
    } else {
        args << QStringLiteral("--") << request.url;
    }
    return args;
}

std::optional<QString> ytdlpProxyConfigText(const std::optional<QString>& proxyUrl) {
    if (const auto proxy = ytdlpProxyWithCredentials(proxyUrl)) {
        return QStringLiteral("--proxy ") + configWord(*proxy) + QLatin1Char('\n');
    }
    return std::nullopt;
}

std::optional<QString> ytdlpPrivateConfigText(const YtDlpDownloadRequest& request) {
    QStringList lines;
    if (const auto proxy = ytdlpProxyConfigText(request.options.downloadOptions.proxyUrl)) {
        lines << proxy->trimmed();
    }
    if (!isBlank(request.options.referer)) {
        lines << QStringLiteral("--add-headers ") + configWord(QStringLiteral("Referer:") + *request.options.referer);
    }
    for (const auto& header : request.options.headers) {
        const auto colon = header.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            lines << QStringLiteral("--add-headers ") +
                         configWord(header.left(colon).trimmed() + QLatin1Char(':') + header.mid(colon + 1).trimmed());
        }
    }
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace korvel
