#include "core/logging/pii_scrubber.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QSet>
#include <algorithm>
#include <functional>
#include <vector>

namespace korvel {

namespace {

using Replace = std::function<QString(const QRegularExpressionMatch&)>;

struct ScrubPattern {
    QRegularExpression pattern;
    QString replacement;
    Replace replace; // used instead of the text when set
    // Characters of which every match holds one: a line without any of them
    // skips the row, which keeps long logs cheap. Empty: always tried.
    QString anyOf;
    // A quick pattern that every match also matches, or none.
    const QRegularExpression* gate = nullptr;
};


constexpr auto kCase = QRegularExpression::CaseInsensitiveOption;
constexpr auto kCaseLines = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;

const QString secretNames = QStringLiteral(
    "(?:access[_-]?token|refresh[_-]?token|session[_-]?token|identity[_-]?token|id[_-]?token|oauth[_-]?token|"
    "po[_-]?token|csrf[_-]?token|visitor[_-]?data|api[_-]?key|client[_-]?secret|cookie[_-]?jar|password|"
    "credentials|credential|cookies|cookie)");

// Path heads shared by the path rows.
const QString pathHead = QStringLiteral(
    R"re((?:(?<![\w/])~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/|[A-Za-z]:[\\/]|\\\\[^\\\s]+\\))re");
const QString pathStop = QStringLiteral(R"re((?!\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s))re");
const QString jwtPattern = QStringLiteral(R"re(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]*\b)re");
const QString apiKeyPattern = QStringLiteral(R"re(\bqzt_[A-Za-z0-9_-]{16,}\b)re");
const QString emailPattern = QStringLiteral(R"re(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}\b)re");
const QString uuidPattern =
    QStringLiteral(R"re(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)re");
const QString mediaExtensions = QStringLiteral("(?:mp4|mp3|mkv|avi|mov|webm|m4a|flac|wav|ogg|aac|jpg|jpeg|png|gif|webp)");

// A media file extension after a dot: the media rows need one, and their
// replacements never make one.
const QRegularExpression& mediaGate()
{
    static const QRegularExpression gate = [] {
        QRegularExpression built(QStringLiteral(R"re(\.)re") + mediaExtensions + QStringLiteral(R"re(\b)re"), kCase);
        built.optimize();
        return built;
    }();
    return gate;
}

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
    const auto add = [&rows](QString anyOf, const QString& pattern, QRegularExpression::PatternOptions options,
                             QString replacement, Replace replace = {}) {
        rows.push_back({QRegularExpression(pattern, options), std::move(replacement), std::move(replace),
                        std::move(anyOf)});
    };
    const auto addMedia = [&rows](const QString& pattern, QRegularExpression::PatternOptions options) {
        rows.push_back({QRegularExpression(pattern, options), QStringLiteral("[MEDIA_REDACTED]"), {}, QString(),
                        &mediaGate()});
    };
    add(QStringLiteral(":="), quote + QStringLiteral(R"re((?:authorization|proxy-authorization|x-api-key|x-auth-token|x-poll-secret)["']?\s*[:=]\s*[^\r\n]+)re"),
        kCase, QStringLiteral("[AUTH_REDACTED]"));
    add(QStringLiteral(":="), QStringLiteral(R"re(["']?(?:set-cookie|cookie)["']?\s*[:=]\s*[^\r\n]+)re"), kCase,
        QStringLiteral("[COOKIE_REDACTED]"));
    add(QStringLiteral(":="), quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["'][^"'\r\n]*["'])re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(QStringLiteral(":="), quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["']?[^,\s"'{}]+)re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(QStringLiteral("."), jwtPattern, {}, QStringLiteral("[JWT_REDACTED]"));
    add(QString(), QStringLiteral(R"re(\b(?:bearer|basic)\s+[A-Za-z0-9._~+/=-]{8,})re"), kCase, QStringLiteral("[TOKEN_REDACTED]"));
    add(QStringLiteral("_"), apiKeyPattern, {}, QStringLiteral("[API_KEY_REDACTED]"));
    add(QStringLiteral("@"), emailPattern, {}, QStringLiteral("[EMAIL_REDACTED]"));
    add(QStringLiteral(":"), QStringLiteral(R"re((?:https?|socks5)://[^\s\])"]+)re"), kCase, QStringLiteral("[URL_REDACTED]"));
    add(QStringLiteral("["), QStringLiteral(R"re(\[([A-Za-z][\w:.+-]{1,40})\] ([^\s:\[\]]{2,120}):)re"), {}, QString(), scrubSiteId);
    // Bundle, library and source paths of stack traces stay readable.
    add(QStringLiteral("/"), QStringLiteral(R"re((?<![\w@/.:\\-])(?:[A-Za-z0-9-]+\.)+)re")
            + QStringLiteral("(?!(?:framework|bundle|xcframework|app|appex|plugin|kext|lproj|so|dll|dylib|exe|cpp|"
                             "hpp|cc|cxx|qml|swift)/)")
            + QStringLiteral(R"re([A-Za-z]{2,24}/[^\s\])"'<>]*)re"),
        {}, QStringLiteral("[URL_REDACTED]"));
    add(QStringLiteral("/\\"), QStringLiteral(R"re(["'](?:~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/|[A-Za-z]:[\\/]|\\\\)[^"'\r\n]+["'])re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral("/\\"), pathHead + QStringLiteral(R"re([^\r\n"\)\]]+?\.[A-Za-z0-9]{1,10}\b)re"), kCase, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral("/\\"), pathHead + QStringLiteral("(?:") + pathStop + QStringLiteral(R"re([^\"'\r\n])*\s+(?:)re") + pathStop
            + QStringLiteral(R"re([^\"'\r\n])+(?=\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s|$))re"),
        kCaseLines, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral("/\\"), QStringLiteral(R"re(((?<![\w/])~/[^\s"\)\]]+|/Users/[^\s"\)\]]+|/home/[^\s"\)\]]+|/Volumes/[^\s"\)\]]+|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/[^\s"\)\]]+|[A-Za-z]:[\\/][^\s"\)\]]+|\\\\[^\\\s]+\\[^\s"\)\]]+))re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    add(QStringLiteral("-"), uuidPattern, {}, QStringLiteral("[UUID_REDACTED]"));
    addMedia(QStringLiteral(R"re((?:^|[:=→>])\s*["']?[^:=→<>"'\r\n\\/]{1,160}\s+[^:=→<>"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCaseLines);
    addMedia(QStringLiteral(R"re(\b(?:saved|wrote|processing|processed|downloaded|converting|converted|opening|opened|playing|file(?:name)?|input|output)(?:\s+file)?\s*(?::|=)?\s*["']?[^"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCase);
    addMedia(QStringLiteral(R"re(\b[\w\-\.]+\.)re") + mediaExtensions + QStringLiteral(R"re(\b)re"), kCase);
    for (auto& row : rows)
        row.pattern.optimize();
    return rows;
}

const std::vector<ScrubPattern>& scrubPatterns()
{
    static const std::vector<ScrubPattern> patterns = buildPatterns();
    return patterns;
}

bool mayMatch(const ScrubPattern& row, const QString& text)
{
    if (row.gate)
        return row.gate->match(text).hasMatch();
    return row.anyOf.isEmpty()
           || std::any_of(row.anyOf.begin(), row.anyOf.end(), [&text](QChar c) { return text.contains(c); });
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

// The patterns that mark a credential pasted into a message, in their order.
const std::vector<QRegularExpression>& pastedSecretPatterns()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> built{QRegularExpression(apiKeyPattern), QRegularExpression(jwtPattern),
                                              QRegularExpression(emailPattern)};
        for (auto& pattern : built)
            pattern.optimize();
        return built;
    }();
    return patterns;
}

QString scrubPathSegment(const QString& segment)
{
    static const QRegularExpression uuid(uuidPattern);
    static const QRegularExpression email(emailPattern);
    static const QRegularExpression apiKey(apiKeyPattern);
    static const QRegularExpression opaqueToken(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (uuid.match(segment).hasMatch())
        return QStringLiteral("{id}");
    if (email.match(segment).hasMatch())
        return QStringLiteral("{email}");
    if (apiKey.match(segment).hasMatch())
        return QStringLiteral("{api_key}");
    if (segment.size() > 20 && opaqueToken.match(segment).hasMatch())
        return QStringLiteral("{token}");
    return segment;
}

} // namespace

QString scrubString(const QString& text)
{
    QString scrubbed = text;
    for (const auto& row : scrubPatterns()) {
        if (mayMatch(row, scrubbed))
            scrubbed = applyRow(row, scrubbed);
    }
    return scrubbed;
}

QString scrubDiagnosticLog(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = scrubString(line);
    return lines.join(QLatin1Char('\n'));
}

QString scrubHttpUrl(const QUrl& url)
{
    QString text;
    if (!url.scheme().isEmpty())
        text += url.scheme() + QStringLiteral("://");
    text += url.host();
    if (url.port() >= 0)
        text += QLatin1Char(':') + QString::number(url.port());
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return text;
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        segment = scrubPathSegment(segment);
    return text + QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

bool containsPastedSecret(const QString& text)
{
    for (const auto& pattern : pastedSecretPatterns()) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

QString removePastedSecrets(const QString& text)
{
    QString cleaned = text;
    for (const auto& pattern : pastedSecretPatterns())
        cleaned.remove(pattern);
    static const QRegularExpression blanks(QStringLiteral("[ \t]{2,}"));
    cleaned.replace(blanks, QStringLiteral(" "));
    return cleaned.trimmed();
}

} // namespace korvel
