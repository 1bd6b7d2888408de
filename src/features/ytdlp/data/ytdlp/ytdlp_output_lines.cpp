/*
 * Interprets the text yt-dlp prints: the stage a line announces, the subtitles it fetches and the
 * kind of failure an error describes. Each function works on its arguments alone, and its tables
 * are built once and only read. They depend on yt-dlp's wording, and text they do not know gives
 * no value or the unknown type.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_output_lines.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace korvel {

// Tags count only at the very start of the line and in this exact case, so a title that contains
// "[Merger]" does not change the stage.
std::optional<YtDlpDownloadStatus> stageOfLine(const QString& line) {
    static const std::array<std::pair<QLatin1String, YtDlpDownloadStatus>, 4> exact{{
        {QLatin1String("[Merger]"), YtDlpDownloadStatus::merging},
        {QLatin1String("[VideoRemuxer]"), YtDlpDownloadStatus::remuxing},
        {QLatin1String("[VideoConvertor]"), YtDlpDownloadStatus::converting},
        {QLatin1String("[ExtractAudio]"), YtDlpDownloadStatus::converting},
    }};
    for (const auto& [tag, status] : exact) {
        if (line.startsWith(tag)) {
            return status;
        }
    }
    // Tags without a closing bracket cover a family: "[Fixup" matches "[FixupM3u8]" as well as
    // "[FixupTimestamp]".
    static const std::array<QLatin1String, 9> other{
        QLatin1String("[Fixup"),          QLatin1String("[Embed"),         QLatin1String("[Metadata]"),
        QLatin1String("[FFmpeg"),         QLatin1String("[ThumbnailsConvertor]"), QLatin1String("[SponsorBlock]"),
        QLatin1String("[ModifyChapters]"), QLatin1String("[SplitChapters]"), QLatin1String("[SubtitlesConvertor]")};
    for (const auto& tag : other) {
        if (line.startsWith(tag)) {
            return YtDlpDownloadStatus::postProcessing;
        }
    }
    return std::nullopt;
}

bool isErrorLine(const QString& line) {
    return line.startsWith(QLatin1String("ERROR:"));
}

std::optional<QStringList> fetchedSubtitleLanguagesOfLine(const QString& line) {
    // For "[info] abc: Downloading subtitles: en, de" the capture is "en, de", which gives the
    // list en and de.
    static const QRegularExpression pattern(QStringLiteral("^\\[info\\] .*: Downloading subtitles: (.+)$"));
    const QRegularExpressionMatch match = pattern.match(line.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QStringList languages = match.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (QString& language : languages)
        language = language.trimmed();
    return languages;
}

// Compares without regard to case and names each missing language once, in the order requested:
// en, fr, FR against a fetched EN gives fr. An "all" anywhere in the list clears the result, even
// after a missing language was found.
QStringList skippedSubtitleLanguages(const QStringList& requested, const QStringList& fetched) {
    QStringList skipped;
    for (const QString& language : requested) {
        // "all" asks for whatever there is: nothing in particular can be missing.
        if (language.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            return {};
        if (!fetched.contains(language, Qt::CaseInsensitive) && !skipped.contains(language, Qt::CaseInsensitive))
            skipped.append(language);
    }
    return skipped;
}

// Order decides texts that fit several rules. "Sign in to confirm you're not a bot" is a botWall,
// not loginRequired, and "Unable to download webpage: HTTP Error 403" is accessDenied, not
// networkError. A new rule therefore belongs above every wider one it overlaps.
YtDlpErrorType classifyYtDlpFailure(const QString& errorText) {
    // The table's size must equal its number of rows. A surplus row would hold a null needle,
    // which acts as an empty text found in every message, and would take the place of the unknown
    // result.
    struct Rule {
        const char* needle;
        YtDlpErrorType type;
    };
    // First match wins: the narrower texts come before the wider ones.
    static const std::array<Rule, 33> rules{{
        {"YOUTUBE_POT_UNAVAILABLE:", YtDlpErrorType::potUnavailable},
        {"ONE_SHOT_POST_REPLAY_BLOCKED", YtDlpErrorType::browserContextRequired},
        {"HTTP_429_ONE_SHOT_POST", YtDlpErrorType::browserContextRequired},
        {"ONE_SHOT_POST_STREAM_FAILED", YtDlpErrorType::browserContextRequired},
        {"No space left on device", YtDlpErrorType::diskFull},
        {"[Errno 28]", YtDlpErrorType::diskFull},
        {"not a bot", YtDlpErrorType::botWall},
        {"confirm your age", YtDlpErrorType::ageRestricted},
        {"age-restricted", YtDlpErrorType::ageRestricted},
        {"available in your country", YtDlpErrorType::geoRestricted},
        {"geo restrict", YtDlpErrorType::geoRestricted},
        {"Requested format is not available", YtDlpErrorType::formatNotAvailable},
        {"HTTP Error 429", YtDlpErrorType::rateLimited},
        {"Too Many Requests", YtDlpErrorType::rateLimited},
        {"HTTP Error 403", YtDlpErrorType::accessDenied},
        {"Private video", YtDlpErrorType::loginRequired},
        {"Sign in", YtDlpErrorType::loginRequired},
        {"login required", YtDlpErrorType::loginRequired},
        {"--cookies", YtDlpErrorType::loginRequired},
        {"HTTP Error 404", YtDlpErrorType::notFound},
        {"Unsupported URL", YtDlpErrorType::notFound},
        {"does not exist", YtDlpErrorType::notFound},
        {"Temporary failure in name resolution", YtDlpErrorType::networkOffline},
        {"Name or service not known", YtDlpErrorType::networkOffline},
        {"Network is unreachable", YtDlpErrorType::networkOffline},
        {"timed out", YtDlpErrorType::timeout},
        {"Connection refused", YtDlpErrorType::networkError},
        {"Connection reset", YtDlpErrorType::networkError},
        {"Unable to download", YtDlpErrorType::networkError},
        {"HTTP Error 5", YtDlpErrorType::networkError},
        {"Postprocessing:", YtDlpErrorType::postProcessingFailed},
        {"Conversion failed", YtDlpErrorType::postProcessingFailed},
        {"unavailable", YtDlpErrorType::contentUnavailable},
    }};
    for (const auto& rule : rules) {
        // The needle may stand anywhere and in any case, so "HTTP Error 5" covers 500, 502 and 503
        // alike.
        if (errorText.contains(QLatin1String(rule.needle), Qt::CaseInsensitive)) {
            return rule.type;
        }
    }
    return YtDlpErrorType::unknown;
}

} // namespace korvel
