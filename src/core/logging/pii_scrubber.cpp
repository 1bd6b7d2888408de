#include "core/logging/pii_scrubber.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <vector>

namespace korvel {

namespace {

using Replace = std::function<QString(const QRegularExpressionMatch&)>;

struct ScrubPattern {
    QRegularExpression pattern;
    QString replacement;
    Replace replace; // used instead of the text when set
};

constexpr auto kCase = QRegularExpression::CaseInsensitiveOption;
constexpr auto kCaseLines = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;

const QString secretNames = QStringLiteral(
    "(?:access[_-]?token|refresh[_-]?token|session[_-]?token|identity[_-]?token|id[_-]?token|oauth[_-]?token|"
    "po[_-]?token|csrf[_-]?token|visitor[_-]?data|api[_-]?key|client[_-]?secret|cookie[_-]?jar|password|"
    "credentials|credential|cookies|cookie)");

// Path heads shared by the path rows.
const QString pathHead = QStringLiteral(
    R"re((?:(?<![\w/])~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media)/|[A-Za-z]:[\\/]|\\\\[^\\\s]+\\))re");
const QString pathStop = QStringLiteral(R"re((?!\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s))re");
const QString mediaExtensions = QStringLiteral("(?:mp4|mp3|mkv|avi|mov|webm|m4a|flac|wav|ogg|aac|jpg|jpeg|png|gif|webp)");

// Bracketed tags of tool output that name the tool, never a site.
bool isToolTag(const QString& lower)
{
    static const QSet<QString> tags{
        "download", "debug", "merger", "ffmpeg", "videoremuxer", "videoconvertor", "extractaudio", "metadata",
        "embedthumbnail", "embedsubtitle", "movefiles", "hlsnative", "dashsegments", "sponsorblock", "modifychapters",
        "thumbnailsconvertor", "subtitlesconvertor", "fixupm3u8", "fixupm4a", "fixupstretched", "fixuptimestamp",
        "fixupduration", "fixupduplicatemoov", "exec", "cookies", "parallel", "backend", "yt-dlp", "gallery-dl"};
    return tags.contains(lower);
}

bool isSiteName(const QString& lower)
{
    static const QSet<QString> sites{"tiktok", "instagram", "facebook", "twitter", "vimeo", "reddit",
                                     "pinterest", "soundcloud", "dailymotion", "bilibili", "twitch", "threads",
                                     "bluesky", "kick", "rumble", "snapchat", "linkedin", "tumblr"};
    return sites.contains(lower);
}

// "[site] id:" keeps the site and loses the id; tool tags stay as they are.
QString scrubSiteId(const QRegularExpressionMatch& match)
{
    const QString tag = match.captured(1);
    const QString id = match.captured(2);
    const QString lower = tag.toLower();
    if (isToolTag(lower))
        return match.captured(0);
    const bool siteLike = tag == lower || isSiteName(lower.section(QLatin1Char(':'), 0, 0));
    static const QRegularExpression idChars(QStringLiteral("[0-9_-]"));
    const bool idLike = id.contains(idChars);
    if (siteLike || idLike)
        return QLatin1Char('[') + tag + QStringLiteral("] [ID_REDACTED]:");
    return match.captured(0);
}

std::vector<ScrubPattern> buildPatterns()
{
    const QString quote = QStringLiteral(R"(["']?)");
    std::vector<ScrubPattern> rows;
    const auto add = [&rows](const QString& pattern, QRegularExpression::PatternOptions options, QString replacement,
                             Replace replace = {}) {
        rows.push_back({QRegularExpression(pattern, options), std::move(replacement), std::move(replace)});
    };
    add(quote + QStringLiteral(R"re((?:authorization|proxy-authorization|x-api-key|x-auth-token|x-poll-secret)["']?\s*[:=]\s*[^\r\n]+)re"),
        kCase, QStringLiteral("[AUTH_REDACTED]"));
    add(QStringLiteral(R"re(["']?(?:set-cookie|cookie)["']?\s*[:=]\s*[^\r\n]+)re"), kCase,
        QStringLiteral("[COOKIE_REDACTED]"));
    add(quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["'][^"'\r\n]*["'])re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["']?[^,\s"'{}]+)re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(QStringLiteral(R"re(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]*\b)re"), {},
        QStringLiteral("[JWT_REDACTED]"));
    add(QStringLiteral(R"re(\b(?:bearer|basic)\s+[A-Za-z0-9._~+/=-]{8,})re"), kCase, QStringLiteral("[TOKEN_REDACTED]"));
    add(QStringLiteral(R"re(\bqzt_[A-Za-z0-9_-]{16,}\b)re"), {}, QStringLiteral("[API_KEY_REDACTED]"));
    add(QStringLiteral(R"re(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}\b)re"), {},
        QStringLiteral("[EMAIL_REDACTED]"));
    add(QStringLiteral(R"re((?:https?|socks5)://[^\s\])"]+)re"), kCase, QStringLiteral("[URL_REDACTED]"));
    add(QStringLiteral(R"re(\[([A-Za-z][\w:.+-]{1,40})\] ([^\s:\[\]]{2,120}):)re"), {}, QString(), scrubSiteId);
    // Bundle, library and source paths of stack traces stay readable.
    add(QStringLiteral(R"re((?<![\w@/.:\\-])(?:[A-Za-z0-9-]+\.)+)re")
            + QStringLiteral("(?!(?:framework|bundle|xcframework|app|appex|plugin|kext|lproj|so|dll|dylib|exe|cpp|"
                             "hpp|cc|cxx|qml|swift)/)")
            + QStringLiteral(R"re([A-Za-z]{2,24}/[^\s\])"'<>]*)re"),
        {}, QStringLiteral("[URL_REDACTED]"));
    add(QStringLiteral(R"re(["'](?:~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media)/|[A-Za-z]:[\\/]|\\\\)[^"'\r\n]+["'])re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    add(pathHead + QStringLiteral(R"re([^\r\n"\)\]]+?\.[A-Za-z0-9]{1,10}\b)re"), kCase, QStringLiteral("[PATH_REDACTED]"));
    add(pathHead + QStringLiteral("(?:") + pathStop + QStringLiteral(R"re([^\"'\r\n])*\s+(?:)re") + pathStop
            + QStringLiteral(R"re([^\"'\r\n])+(?=\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s|$))re"),
        kCaseLines, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral(R"re(((?<![\w/])~/[^\s"\)\]]+|/Users/[^\s"\)\]]+|/home/[^\s"\)\]]+|/Volumes/[^\s"\)\]]+|/(?:private|var|tmp|mnt|media)/[^\s"\)\]]+|[A-Za-z]:[\\/][^\s"\)\]]+|\\\\[^\\\s]+\\[^\s"\)\]]+))re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral(R"re(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)re"), {},
        QStringLiteral("[UUID_REDACTED]"));
    add(QStringLiteral(R"re((?:^|[:=→>])\s*["']?[^:=→<>"'\r\n\\/]{1,160}\s+[^:=→<>"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCaseLines, QStringLiteral("[MEDIA_REDACTED]"));
    add(QStringLiteral(R"re(\b(?:saved|wrote|processing|processed|downloaded|converting|converted|opening|opened|playing|file(?:name)?|input|output)(?:\s+file)?\s*(?::|=)?\s*["']?[^"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCase, QStringLiteral("[MEDIA_REDACTED]"));
    add(QStringLiteral(R"re(\b[\w\-\.]+\.)re") + mediaExtensions + QStringLiteral(R"re(\b)re"), kCase,
        QStringLiteral("[MEDIA_REDACTED]"));
    for (auto& row : rows)
        row.pattern.optimize();
    return rows;
}

const std::vector<ScrubPattern>& scrubPatterns()
{
    static const std::vector<ScrubPattern> patterns = buildPatterns();
    return patterns;
}

QString applyRow(const ScrubPattern& row, const QString& text)
{
    QString out;
    qsizetype last = 0;
    auto matches = row.pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() == 0)
            continue;
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += row.replace ? row.replace(match) : row.replacement;
        last = match.capturedEnd();
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString scrubString(const QString& text)
{
    QString scrubbed = text;
    for (const auto& row : scrubPatterns())
        scrubbed = applyRow(row, scrubbed);
    return scrubbed;
}

} // namespace korvel
