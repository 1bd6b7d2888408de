/*
 * Recognises a TikTok creator in typed text and reads the pages a creator search answers with. An
 * "@handle" or profile URL becomes an author without the network, and exactPage() wraps it in the
 * same page type that parsePage() builds from a response body. Other text is reduced to a keyword
 * by normalizedKeyword(). parsePage() throws when the answer as a whole is unusable, but passes
 * over single entries that lack a handle.
 */
#include "features/youtube_search/domain/tiktok_author_search.h"

#include "core/utils/bounded_json.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <cmath>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

TikTokAuthorSearchException::TikTokAuthorSearchException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString TikTokAuthorSearchException::message() const {
    return QString::fromStdString(what());
}

QString TikTokAuthorSearchException::text() const {
    return u"TikTokAuthorSearchException: "_s + message();
}

namespace TikTokAuthorSearch {

namespace {

const QRegularExpression& handlePattern() {
    static const QRegularExpression pattern(u"^[A-Za-z0-9._]{2,24}$"_s);
    return pattern;
}

// Takes the handle from an address or from "@name"; a bare word gives none, which leaves it to be
// a keyword. The first path segment starting with "@" counts, so /@name/video/5 gives name. It is
// returned unchecked here, and exactAuthorFromInput() applies handlePattern() to it.
std::optional<QString> candidateFrom(const QString& text) {
    static const QRegularExpression scheme(u"^https?://"_s);
    const QUrl url(scheme.match(text).hasMatch() ? text : u"https://"_s + text, QUrl::StrictMode);
    if (url.isValid() && isTikTokHost(url.host())) {
        for (const QString& segment : url.path().split(u'/')) {
            if (segment.startsWith(u'@'))
                return segment.mid(1);
        }
        return std::nullopt;
    }
    static const QRegularExpression handle(u"^@([A-Za-z0-9._]{2,24})$"_s);
    const QRegularExpressionMatch match = handle.match(text);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

// Accepts a whole number, a fraction or numeric text, since a count may come in any of these
// forms: 12.9 and " 12 " both give 12.
std::optional<qint64> asInt(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Converting a double outside the range of qint64 is undefined in C++, so the bound stays
        // just under 2^63, about 9.22e18.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// The trimmed text form of a scalar, or none when it is empty or absent.
std::optional<QString> nonEmpty(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        return std::nullopt;
    const Json& value = object.at(key);
    QString text;
    if (value.is_string())
        text = QString::fromStdString(value.get<std::string>());
    else if (value.is_number() || value.is_boolean())
        text = QString::fromStdString(value.dump());
    // Null, arrays and objects have left the text empty and so count as absent; the number 42 has
    // become "42".
    text = text.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<QString> avatarOf(const Json& user) {
    const char* key = user.contains("avatarMedium") ? "avatarMedium" : "avatarThumb";
    const std::optional<QString> text = nonEmpty(user, key);
    if (!text)
        return std::nullopt;
    // Only an absolute https address is kept; with anything else the author is still listed, but
    // without a picture.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

// Strict on type: the number 1 and the text "true" both count as false.
bool isExactlyTrue(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object.at(key).is_boolean() && object.at(key).get<bool>();
}

std::optional<TikTokAuthorSearchResult> authorOf(const Json& element) {
    if (!element.is_object() || !element.contains("user") || !element.at("user").is_object())
        return std::nullopt;
    const Json& user = element.at("user");
    // The handle is the one required field, because the profile URL, the fallbacks for id and
    // nickname, and the duplicate check in parsePage() all rest on it.
    const std::optional<QString> handle = nonEmpty(user, "uniqueId");
    if (!handle)
        return std::nullopt;
    TikTokAuthorSearchResult author;
    author.uniqueId = *handle;
    author.id = nonEmpty(user, "id").value_or(*handle);
    author.nickname = nonEmpty(user, "nickname").value_or(u"@"_s + *handle);
    author.profileUrl = profileUrlFor(*handle);
    author.avatarUrl = avatarOf(user);
    author.bio = nonEmpty(user, "signature");
    author.isVerified = isExactlyTrue(user, "verified");
    author.isPrivate = isExactlyTrue(user, "privateAccount");
    if (element.contains("stats") && element.at("stats").is_object()) {
        const Json& stats = element.at("stats");
        author.followerCount = stats.contains("followerCount") ? asInt(stats.at("followerCount")) : std::nullopt;
        author.videoCount = stats.contains("videoCount") ? asInt(stats.at("videoCount")) : std::nullopt;
    }
    return author;
}

} // namespace

bool isTikTokHost(const QString& host) {
    const QString lower = host.toLower();
    // The leading dot admits subdomains but not a longer name that merely ends in the same
    // letters.
    return lower == u"tiktok.com"_s || lower.endsWith(u".tiktok.com"_s);
}

// Building the address through QUrl percent-encodes characters a path cannot hold, which matters
// for handles from parsePage(), as those have not passed handlePattern().
QString profileUrlFor(const QString& handle) {
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"www.tiktok.com"_s);
    url.setPath(u"/@"_s + handle);
    return url.toString(QUrl::FullyEncoded);
}

std::optional<TikTokAuthorSearchResult> exactAuthorFromInput(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QString> candidate = candidateFrom(text);
    if (!candidate || !handlePattern().match(*candidate).hasMatch())
        return std::nullopt;
    // Only the handle is known here, so it doubles as the id, and the avatar, bio and counts stay
    // empty.
    TikTokAuthorSearchResult author;
    author.id = *candidate;
    author.uniqueId = *candidate;
    author.nickname = u"@"_s + *candidate;
    author.profileUrl = profileUrlFor(*candidate);
    return author;
}

// A profile URL or "@name" gives the bare handle. Other text is trimmed and loses one leading "@",
// so "@two words" becomes "two words"; blank input gives an empty keyword.
QString normalizedKeyword(const QString& input) {
    if (const auto exact = exactAuthorFromInput(input))
        return exact->uniqueId;
    const QString text = input.trimmed();
    return text.startsWith(u'@') ? text.mid(1) : text;
}

TikTokAuthorSearchPage exactPage(const TikTokAuthorSearchResult& author) {
    return {{author}, 0, false};
}

TikTokAuthorSearchPage parsePage(const QByteArray& body, qint64 cursor) {
    const TikTokAuthorSearchException invalid(u"TikTok search returned invalid data"_s);
    // The decoded text is not used: this pass exists for hasError(), which rejects malformed UTF-8
    // before the JSON is read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8.decode(body);
    if (utf8.hasError())
        throw invalid;
    JsonLimits limits = kUntrustedJsonLimits;
    // Raises the general size limit to kMaxBodyBytes when it is lower, and never reduces it.
    limits.maxBytes = std::max<std::int64_t>(limits.maxBytes, kMaxBodyBytes);
    const JsonReading reading = readBoundedJson(body, limits);
    if (!reading || !reading.value.is_object())
        throw invalid;
    const Json& root = reading.value;
    const std::optional<qint64> code = root.contains("code") ? asInt(root.at("code")) : std::nullopt;
    // An absent or unreadable code is an empty optional, which differs from 0, so it is treated as
    // unavailable too.
    if (code != 0 || !root.contains("data") || !root.at("data").is_object())
        throw TikTokAuthorSearchException(u"TikTok search is temporarily unavailable"_s);
    const Json& data = root.at("data");
    TikTokAuthorSearchPage page;
    QSet<QString> taken;
    if (data.contains("user_list") && data.at("user_list").is_array()) {
        for (const Json& element : data.at("user_list")) {
            std::optional<TikTokAuthorSearchResult> author = authorOf(element);
            // Handles are compared in lower case and the first entry wins, which keeps the
            // answer's order.
            if (!author || taken.contains(author->uniqueId.toLower()))
                continue;
            taken.insert(author->uniqueId.toLower());
            page.authors.append(std::move(*author));
        }
    }
    const std::optional<qint64> next = data.contains("cursor") ? asInt(data.at("cursor")) : std::nullopt;
    // Without a usable cursor the next one is counted from the authors kept: asked at 10 with 3
    // kept, it is 13.
    page.cursor = next.value_or(cursor + page.authors.size());
    // A further page is promised only if this one held authors and the cursor moved forward;
    // otherwise a caller could ask for the same position again and again.
    page.hasMore = isExactlyTrue(data, "hasMore") && !page.authors.isEmpty() && cursor < page.cursor;
    return page;
}

} // namespace TikTokAuthorSearch

} // namespace korvel
