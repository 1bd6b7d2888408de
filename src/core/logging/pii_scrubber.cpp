/*
 * Replaces personal data and secrets in free text by running an ordered table of regular
 * expressions over it. scrubString goes through the table row by row, asks a cheap probe whether
 * the row can match at all, and hands the text to applyRow if so; each row works on what the rows
 * before it left. The table is built on first use and then shared by later calls. scrubHttpUrl and
 * the pasted-secret functions do not use the table but share some of its pattern strings, so
 * changing one of those strings changes several results.
 */
#include "core/logging/pii_scrubber.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QSet>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace korvel {

namespace {

using Replace = std::function<QString(const QRegularExpressionMatch&)>;

// Whether the text may hold a match of a row: every match passes its probe,
// so a line that fails it skips the row's expression, which keeps long logs
// cheap.
using Probe = bool (*)(QStringView text);

// One row of the table. The probe must accept every text the pattern can match: a probe that is
// too wide costs time, while one that is too narrow leaves data in the output.
struct ScrubPattern {
    QRegularExpression pattern;
    QString replacement;
    Replace replace; // used instead of the text when set
    Probe probe;
};

constexpr auto kCase = QRegularExpression::CaseInsensitiveOption;
constexpr auto kCaseLines = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;

// A name added here must also contain one of the words listed in mayHoldSecretPair, or its rows
// are skipped.
const QString secretNames = QStringLiteral(
    "(?:access[_-]?token|refresh[_-]?token|session[_-]?token|identity[_-]?token|id[_-]?token|oauth[_-]?token|"
    "po[_-]?token|csrf[_-]?token|visitor[_-]?data|api[_-]?key|client[_-]?secret|cookie[_-]?jar|password|"
    "credentials|credential|cookies|cookie)");

// Path heads shared by the path rows.
const QString pathHead = QStringLiteral(
    R"re((?:(?<![\w/])~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/|[A-Za-z]:[\\/]|\\\\[^\\\s]+\\))re");
// Marks where an unquoted path with blanks ends, such as before ", errno =" or " -> ". It is a
// negative lookahead, tested before each character the path takes.
const QString pathStop = QStringLiteral(R"re((?!\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s))re");
const QString jwtPattern = QStringLiteral(R"re(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]*\b)re");
const QString apiKeyPattern = QStringLiteral(R"re(\bqzt_[A-Za-z0-9_-]{16,}\b)re");
const QString emailPattern = QStringLiteral(R"re(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}\b)re");
const QString uuidPattern =
    QStringLiteral(R"re(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)re");
// mayHoldMediaName repeats these endings and has to be kept in step.
const QString mediaExtensions = QStringLiteral("(?:mp4|mp3|mkv|avi|mov|webm|m4a|flac|wav|ogg|aac|jpg|jpeg|png|gif|webp)");

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool followedBy(QStringView text, qsizetype at, QStringView word)
{
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

// Whether the text holds the lower-case ASCII word in any case. Each
// candidate start is found with the vectorised character search, which is
// far cheaper on short lines than a general substring search.
bool holds(QStringView text, QStringView word)
{
    // Reads the first character, so the word must not be empty.
    const QChar first = word.front();
    const QChar upper = first.toUpper();
    for (const QChar start : {first, upper}) {
        for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1)) {
            if (followedBy(text, at + 1, word.mid(1)))
                return true;
        }
        // A character without case, such as ':' or '\', is its own upper form, and a second pass
        // would repeat the first.
        if (upper == first)
            break;
    }
    return false;
}

bool holdsAny(QStringView text, std::initializer_list<QStringView> words)
{
    return std::any_of(words.begin(), words.end(), [text](QStringView word) { return holds(text, word); });
}

// Eight hex digits before a hyphen: where every UUID starts.
bool mayHoldUuid(QStringView text)
{
    // Starts at 8 because the check looks back eight characters. In "id 0f8fad5b-d9cb" the hyphen
    // is at 11, so positions 3 to 10 are tested.
    for (qsizetype dash = text.indexOf(u'-', 8); dash >= 0; dash = text.indexOf(u'-', dash + 1)) {
        if (std::all_of(text.begin() + dash - 8, text.begin() + dash, isHex))
            return true;
    }
    return false;
}

// A host followed by a path: a dot, and a slash after it.
bool mayHoldHostPath(QStringView text)
{
    // The first dot is enough: a slash that follows a later dot also follows the first one.
    const qsizetype dot = text.indexOf(u'.');
    return dot >= 0 && text.indexOf(u'/', dot) > dot;
}

bool mayHoldSiteTag(QStringView text)
{
    const qsizetype open = text.indexOf(u'[');
    return open >= 0 && text.indexOf(u"] ", open) > open;
}

// A path head: "~/", a known folder after a slash, a drive letter or a share.
bool mayHoldPath(QStringView text)
{
    // The leading slash is left out because the loop has already found it. "run/" stands for both
    // run/media and run/user.
    static const std::array<QStringView, 10> folders{u"users/", u"home/", u"volumes/", u"private/", u"var/",
                                                     u"tmp/",   u"mnt/",  u"media/",   u"root/",    u"run/"};
    for (qsizetype slash = text.indexOf(u'/'); slash >= 0; slash = text.indexOf(u'/', slash + 1)) {
        if (slash > 0 && (text[slash - 1] == u'~' || text[slash - 1] == u':'))
            return true;
        if (std::any_of(folders.begin(), folders.end(),
                        [&](QStringView folder) { return followedBy(text, slash + 1, folder); }))
            return true;
    }
    return holds(text, u":\\") || holds(text, u"\\\\");
}

// A media file extension after a dot.
bool mayHoldMediaName(QStringView text)
{
    // Only the start of the extension is compared, so ".movement" passes as well; the word
    // boundary in the expression rejects it.
    static const std::array<QStringView, 16> extensions{u"mp4", u"mp3", u"mkv", u"avi", u"mov", u"webm",
                                                        u"m4a", u"flac", u"wav", u"ogg", u"aac", u"jpg",
                                                        u"jpeg", u"png", u"gif", u"webp"};
    for (qsizetype dot = text.indexOf(u'.'); dot >= 0; dot = text.indexOf(u'.', dot + 1)) {
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](QStringView extension) { return followedBy(text, dot + 1, extension); }))
            return true;
    }
    return false;
}

bool mayHoldAuthHeader(QStringView text)
{
    return holdsAny(text, {u"authorization", u"x-api-key", u"x-auth-token", u"x-poll-secret"});
}

bool mayHoldCookie(QStringView text)
{
    return holds(text, u"cookie");
}

bool mayHoldSecretPair(QStringView text)
{
    // The words are shared fragments of secretNames: "key" covers api_key, "visitor" covers
    // visitor_data and "token" all the token names. The separator test comes first because it is
    // the cheaper one.
    return (text.contains(u':') || text.contains(u'='))
           && holdsAny(text, {u"token", u"visitor", u"key", u"secret", u"cookie", u"password", u"credential"});
}

bool mayHoldJwt(QStringView text)
{
    return holds(text, u"eyj");
}

bool mayHoldBearer(QStringView text)
{
    return holdsAny(text, {u"bearer", u"basic"});
}

bool mayHoldApiKey(QStringView text)
{
    return holds(text, u"qzt_");
}

bool mayHoldEmail(QStringView text)
{
    return text.contains(u'@');
}

bool mayHoldUrl(QStringView text)
{
    return holds(text, u"://");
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
    // A tag counts as a site if it is all lower case or if its part before the first colon is
    // known: "[TikTok:user] name:" becomes "[TikTok:user] [ID_REDACTED]:". Otherwise the id itself
    // decides, so "[Info] done:" stays while "[Info] step2:" loses "step2" for its digit.
    const bool siteLike = tag == lower || isSiteName(lower.section(QLatin1Char(':'), 0, 0));
    static const QRegularExpression idChars(QStringLiteral("[0-9_-]"));
    const bool idLike = id.contains(idChars);
    if (siteLike || idLike)
        return QLatin1Char('[') + tag + QStringLiteral("] [ID_REDACTED]:");
    return match.captured(0);
}

// Builds the table in the order in which rows run. Specific or longer matches come before looser
// ones, since a loose row that ran first would cut a value in two and leave the rest unrecognised.
std::vector<ScrubPattern> buildPatterns()
{
    const QString quote = QStringLiteral(R"(["']?)");
    std::vector<ScrubPattern> rows;
    const auto add = [&rows](Probe probe, const QString& pattern, QRegularExpression::PatternOptions options,
                             QString replacement, Replace replace = {}) {
        rows.push_back({QRegularExpression(pattern, options), std::move(replacement), std::move(replace), probe});
    };
    const auto addMedia = [&add](const QString& pattern, QRegularExpression::PatternOptions options) {
        add(&mayHoldMediaName, pattern, options, QStringLiteral("[MEDIA_REDACTED]"));
    };
    // Takes the rest of the line, because a header value may contain blanks, as a scheme followed
    // by a token does.
    add(&mayHoldAuthHeader, quote + QStringLiteral(R"re((?:authorization|proxy-authorization|x-api-key|x-auth-token|x-poll-secret)["']?\s*[:=]\s*[^\r\n]+)re"),
        kCase, QStringLiteral("[AUTH_REDACTED]"));
    add(&mayHoldCookie, QStringLiteral(R"re(["']?(?:set-cookie|cookie)["']?\s*[:=]\s*[^\r\n]+)re"), kCase,
        QStringLiteral("[COOKIE_REDACTED]"));
    // The quoted form runs before the bare one, which stops at a blank: for password="two words"
    // the bare row alone would leave 'words"' behind, while this one replaces the whole pair.
    add(&mayHoldSecretPair, quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["'][^"'\r\n]*["'])re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(&mayHoldSecretPair, quote + secretNames + QStringLiteral(R"re(["']?\s*[:=]\s*["']?[^,\s"'{}]+)re"), kCase,
        QStringLiteral("[SECRET_REDACTED]"));
    add(&mayHoldJwt, jwtPattern, {}, QStringLiteral("[JWT_REDACTED]"));
    add(&mayHoldBearer, QStringLiteral(R"re(\b(?:bearer|basic)\s+[A-Za-z0-9._~+/=-]{8,})re"), kCase, QStringLiteral("[TOKEN_REDACTED]"));
    add(&mayHoldApiKey, apiKeyPattern, {}, QStringLiteral("[API_KEY_REDACTED]"));
    add(&mayHoldEmail, emailPattern, {}, QStringLiteral("[EMAIL_REDACTED]"));
    add(&mayHoldUrl, QStringLiteral(R"re((?:https?|socks5)://[^\s\])"]+)re"), kCase, QStringLiteral("[URL_REDACTED]"));
    // The replacement text is empty because scrubSiteId builds the result from each match.
    add(&mayHoldSiteTag, QStringLiteral(R"re(\[([A-Za-z][\w:.+-]{1,40})\] ([^\s:\[\]]{2,120}):)re"), {}, QString(), scrubSiteId);
    // Bundle, library and source paths of stack traces stay readable.
    add(&mayHoldHostPath, QStringLiteral(R"re((?<![\w@/.:\\-])(?:[A-Za-z0-9-]+\.)+)re")
            + QStringLiteral("(?!(?:framework|bundle|xcframework|app|appex|plugin|kext|lproj|so|dll|dylib|exe|cpp|"
                             "hpp|cc|cxx|qml|swift)/)")
            + QStringLiteral(R"re([A-Za-z]{2,24}/[^\s\])"'<>]*)re"),
        {}, QStringLiteral("[URL_REDACTED]"));
    // The four path rows go from the best delimited form to the least. Here the quotes bound the
    // path, so blanks inside it are no problem.
    add(&mayHoldPath, QStringLiteral(R"re(["'](?:~/|/Users/|/home/|/Volumes/|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/|[A-Za-z]:[\\/]|\\\\)[^"'\r\n]+["'])re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    // Runs lazily to the first extension, which lets the path hold blanks: "open /home/me/My
    // File.txt failed" becomes "open [PATH_REDACTED] failed".
    add(&mayHoldPath, pathHead + QStringLiteral(R"re([^\r\n"\)\]]+?\.[A-Za-z0-9]{1,10}\b)re"), kCase, QStringLiteral("[PATH_REDACTED]"));
    // Handles a path that has blanks but no extension, up to a pathStop marker or the end of the
    // line: "cannot read /home/me/My Folder, errno = 2" becomes "cannot read [PATH_REDACTED],
    // errno = 2". The multiline option is what lets $ match at each line end.
    add(&mayHoldPath, pathHead + QStringLiteral("(?:") + pathStop + QStringLiteral(R"re([^\"'\r\n])*\s+(?:)re") + pathStop
            + QStringLiteral(R"re([^\"'\r\n])+(?=\s?—\s|\s?\(OS Error:|,\s?errno\s?=|,\s?path\s?=|\s?->\s|$))re"),
        kCaseLines, QStringLiteral("[PATH_REDACTED]"));
    // What is left is a path without blanks, which ends at the first blank, double quote or
    // closing bracket.
    add(&mayHoldPath, QStringLiteral(R"re(((?<![\w/])~/[^\s"\)\]]+|/Users/[^\s"\)\]]+|/home/[^\s"\)\]]+|/Volumes/[^\s"\)\]]+|/(?:private|var|tmp|mnt|media|root|run/media|run/user)/[^\s"\)\]]+|[A-Za-z]:[\\/][^\s"\)\]]+|\\\\[^\\\s]+\\[^\s"\)\]]+))re"),
        kCase, QStringLiteral("[PATH_REDACTED]"));
    add(&mayHoldUuid, uuidPattern, {}, QStringLiteral("[UUID_REDACTED]"));
    // Media names also go from long to short: first a name with blanks after a line start or
    // separator, then one after a verb such as "saved", last a single word. The separator is part
    // of the first match and is replaced with it.
    addMedia(QStringLiteral(R"re((?:^|[:=→>])\s*["']?[^:=→<>"'\r\n\\/]{1,160}\s+[^:=→<>"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCaseLines);
    addMedia(QStringLiteral(R"re(\b(?:saved|wrote|processing|processed|downloaded|converting|converted|opening|opened|playing|file(?:name)?|input|output)(?:\s+file)?\s*(?::|=)?\s*["']?[^"'\r\n\\/]{1,160}\.)re")
            + mediaExtensions + QStringLiteral(R"re(\b)re"),
        kCase);
    addMedia(QStringLiteral(R"re(\b[\w\-\.]+\.)re") + mediaExtensions + QStringLiteral(R"re(\b)re"), kCase);
    // Compiles the expressions now instead of during the first matches.
    for (auto& row : rows)
        row.pattern.optimize();
    return rows;
}

// The static is built once, on the first call, and C++ makes concurrent first calls wait for it.
// The pattern strings above are namespace-scope objects, so a static initialiser in another source
// file must not reach this function before they exist.
const std::vector<ScrubPattern>& scrubPatterns()
{
    static const std::vector<ScrubPattern> patterns = buildPatterns();
    return patterns;
}

// Returns the text itself, sharing its buffer, when nothing was replaced; scrubString recognises
// an unchanged text by that.
QString applyRow(const ScrubPattern& row, const QString& text)
{
    QString out;
    qsizetype last = 0;
    auto matches = row.pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // An empty match would insert a token where nothing was found. Skipping it also means that
        // a used match ends above 0, so last == 0 can stand for "no match".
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

// One hit anywhere in the segment replaces the segment as a whole.
QString scrubPathSegment(const QString& segment)
{
    static const QRegularExpression uuid(uuidPattern);
    static const QRegularExpression email(emailPattern);
    static const QRegularExpression apiKey(apiKeyPattern);
    static const QRegularExpression opaqueToken(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The named forms are tried before the opaque test. A UUID has 36 characters from the same set
    // and would otherwise come out as "{token}"; a long API key would too.
    if (uuid.match(segment).hasMatch())
        return QStringLiteral("{id}");
    if (email.match(segment).hasMatch())
        return QStringLiteral("{email}");
    if (apiKey.match(segment).hasMatch())
        return QStringLiteral("{api_key}");
    // Segments of up to 20 characters stay, so ordinary route words remain readable; from 21 on
    // they count as tokens.
    if (segment.size() > 20 && opaqueToken.match(segment).hasMatch())
        return QStringLiteral("{token}");
    return segment;
}

} // namespace

QString scrubString(const QString& text)
{
    QString scrubbed = text;
    // Neighbouring rows share a probe; its answer holds until the text changes.
    Probe probed = nullptr;
    bool passed = false;
    for (const auto& row : scrubPatterns()) {
        if (row.probe != probed) {
            probed = row.probe;
            passed = row.probe(scrubbed);
        }
        if (!passed)
            continue;
        QString next = applyRow(row, scrubbed);
        // QString shares its buffer between copies, so equal pointers mean that applyRow returned
        // its input. This avoids comparing the texts.
        if (next.constData() == scrubbed.constData())
            continue;
        scrubbed = std::move(next);
        // The stored answer was for the old text. Clearing it makes the next row probe again even
        // if it uses the same function.
        probed = nullptr;
    }
    return scrubbed;
}

QString scrubDiagnosticLog(const QString& text)
{
    // Splitting is what keeps matches within a line: \s also matches a line break, so "password:"
    // at the end of one line would otherwise take the first word of the next.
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
    // QUrl reports -1 when the URL names no port.
    if (url.port() >= 0)
        text += QLatin1Char(':') + QString::number(url.port());
    // Decoding comes before matching: an e-mail address written with %40 holds no '@' for the
    // pattern to find.
    QString path = url.path(QUrl::FullyDecoded);
    // Without this the split would yield an empty first segment. The slash is put back on return,
    // and a path of just "/" is dropped.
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
    // Taking a secret out of the middle of a sentence leaves the blanks from both sides. Only
    // spaces and tabs are folded, so line breaks inside the message survive.
    static const QRegularExpression blanks(QStringLiteral("[ \t]{2,}"));
    cleaned.replace(blanks, QStringLiteral(" "));
    return cleaned.trimmed();
}

} // namespace korvel
