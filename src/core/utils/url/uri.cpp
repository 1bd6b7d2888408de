/*
 * Splits a URI into raw parts, hands out changed copies and writes them back as text. Uri::parse
 * cuts off scheme, authority, fragment and query in that order and takes the rest as the path;
 * cleanComponent escapes what may not stand bare, so a "%" in a parsed part begins a valid escape.
 * Decoding waits for pathSegments or queryParametersAll, which split on raw delimiters first and
 * throw UriFormatError when the bytes are not UTF-8. buildQuery leads back from a decoded map to
 * raw query text.
 */
#include "core/utils/url/uri.h"

#include <QStringDecoder>

namespace korvel {

// m_message is declared before m_what, so the moved text is in place when m_what is made from it.
// Storing m_what lets what() return a pointer that lives as long as the exception.
UriFormatError::UriFormatError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

void setQueryValue(QueryMap& map, const QString& key, const QString& value)
{
    for (auto& entry : map) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    map.append({key, value});
}

void appendPercentEscape(QString& out, unsigned char byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[byte >> 4]);
    out += QLatin1Char(hex[byte & 15]);
}

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Expects a character that isHexDigit accepts; others would fall through to the last line and give
// a meaningless number.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return u - 'A' + 10;
}

bool isValidScheme(QStringView s)
{
    // isLetter() also accepts letters outside ASCII, hence the bound of 127.
    if (s.isEmpty() || !s.front().isLetter() || s.front().unicode() > 127)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+'
                        || u == '-' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Characters that may never stand unescaped in a URI component.
bool mustEscape(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0x20 || u >= 0x7f)
        return true;
    switch (u) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return true;
    default:
        return false;
    }
}

void appendEscapedUtf8(QString& out, const QString& chars)
{
    for (const unsigned char byte : chars.toUtf8())
        appendPercentEscape(out, byte);
}

// Keeps valid escapes and allowed characters, escapes the rest.
QString cleanComponent(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('%')) {
            // Cleaning is repeatable: "%41" stays, "100%" becomes "100%25", and a second pass
            // changes neither. The digits after a kept "%" are copied by later turns of the loop.
            if (i + 2 < raw.size() && isHexDigit(raw[i + 1]) && isHexDigit(raw[i + 2]))
                out += c;
            else
                out += QStringLiteral("%25");
            continue;
        }
        if (!mustEscape(c)) {
            out += c;
            continue;
        }
        // A surrogate pair must be converted together to give the four bytes of one character:
        // U+1F600 becomes "%F0%9F%98%80".
        QString chars(c);
        if (c.isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate())
            chars += raw[++i];
        appendEscapedUtf8(out, chars);
    }
    return out;
}

bool isValidIpv6Literal(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (!isHexDigit(c) && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return false;
    }
    return s.contains(QLatin1Char(':'));
}

std::optional<int> defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    return std::nullopt;
}

} // namespace

Uri Uri::parse(const QString& text)
{
    Uri uri;
    QStringView rest(text);

    // Only a ":" ahead of any "/", "?" or "#" ends a scheme. "/a:b" therefore has none, while
    // "localhost:8080" is read as scheme "localhost" with path "8080" and no host.
    const qsizetype firstDelimiter = [&] {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest[i];
            if (c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
                return i;
        }
        return rest.size();
    }();
    if (firstDelimiter < rest.size() && rest[firstDelimiter] == QLatin1Char(':')) {
        const QStringView scheme = rest.left(firstDelimiter);
        if (!isValidScheme(scheme))
            throw UriFormatError(scheme.isEmpty() ? QStringLiteral("Invalid empty scheme")
                                                  : QStringLiteral("Illegal scheme character"));
        uri.m_scheme = scheme.toString().toLower();
        rest = rest.mid(firstDelimiter + 1);
    }

    if (rest.startsWith(QLatin1String("//"))) {
        uri.m_hasAuthority = true;
        rest = rest.mid(2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?')
               && rest[end] != QLatin1Char('#'))
            ++end;
        QStringView authority = rest.left(end);
        rest = rest.mid(end);

        // The last "@" divides user info from host, so "a@b@h" gives user info "a@b" and host "h".
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            uri.m_userInfo = cleanComponent(authority.left(at));
            authority = authority.mid(at + 1);
        }
        QStringView portText;
        bool hasPortColon = false;
        if (authority.startsWith(QLatin1Char('['))) {
            const qsizetype close = authority.indexOf(QLatin1Char(']'));
            if (close < 0)
                throw UriFormatError(QStringLiteral("Missing end `]` to match `[` in host"));
            const QStringView literal = authority.mid(1, close - 1);
            if (!isValidIpv6Literal(literal))
                throw UriFormatError(QStringLiteral("Illegal IPv6 address"));
            uri.m_host = literal.toString().toLower();
            const QStringView after = authority.mid(close + 1);
            if (!after.isEmpty()) {
                if (after.front() != QLatin1Char(':'))
                    throw UriFormatError(QStringLiteral("Invalid character after IPv6 host"));
                hasPortColon = true;
                portText = after.mid(1);
            }
        } else {
            const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
            QStringView host = colon >= 0 ? authority.left(colon) : authority;
            if (colon >= 0) {
                hasPortColon = true;
                portText = authority.mid(colon + 1);
            }
            // A colon left in the host ("a:b:80") would make the host read
            // back as an IPv6 literal once written in brackets.
            for (QChar c : host) {
                if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('[') || c == QLatin1Char(']')
                    || c == QLatin1Char(':'))
                    throw UriFormatError(QStringLiteral("Invalid character in host"));
            }
            uri.m_host = host.toString().toLower();
        }
        // An empty port, as in "h:", is accepted and means none.
        if (hasPortColon && !portText.isEmpty()) {
            int port = 0;
            for (QChar c : portText) {
                if (!c.isDigit() || c.unicode() > '9')
                    throw UriFormatError(QStringLiteral("Invalid port"));
                port = port * 10 + (c.unicode() - '0');
                // Testing after each digit keeps port within int however long the text is; "0080"
                // passes as 80.
                if (port > 65535)
                    throw UriFormatError(QStringLiteral("Invalid port"));
            }
            // An empty optional differs from any number, so a scheme without a default keeps its
            // port. Port 443 is dropped for https but kept for http.
            if (defaultPort(uri.m_scheme) != port)
                uri.m_port = port;
        }
    }

    // The fragment must go before the query is sought: in "/a#b?c" the "?" belongs to the
    // fragment.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        uri.m_fragment = cleanComponent(rest.mid(hash + 1));
        rest = rest.left(hash);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    // An empty query is still a query: "/a?" stores an empty string, not none, and toString writes
    // the "?" back.
    if (question >= 0) {
        uri.m_query = cleanComponent(rest.mid(question + 1));
        rest = rest.left(question);
    }
    uri.m_path = cleanComponent(rest);
    return uri;
}

std::optional<Uri> Uri::tryParse(const QString& text)
{
    try {
        return parse(text);
    } catch (const UriFormatError&) {
        return std::nullopt;
    }
}

QString Uri::decodeComponent(QStringView raw, bool plusAsSpace)
{
    // Bytes are gathered first and decoded together, as one character may span several escapes. A
    // "%" without two hex digits is taken literally. With plusAsSpace a "+" becomes a space, but
    // "%2B" still gives "+".
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('%') && i + 2 < raw.size() && isHexDigit(raw[i + 1]) && isHexDigit(raw[i + 2])) {
            bytes.append(char(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2])));
            i += 2;
        } else if (plusAsSpace && c == QLatin1Char('+')) {
            bytes.append(' ');
        } else {
            QString chars(c);
            if (c.isHighSurrogate() && i + 1 < raw.size())
                chars += raw[++i];
            bytes.append(chars.toUtf8());
        }
    }
    // Stateless turns a truncated sequence such as a lone "%C3" into an error. The conversion to
    // QString runs the decoder, so hasError() has to come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        throw UriFormatError(QStringLiteral("Invalid UTF-8 in percent escapes"));
    return decoded;
}

// The split precedes decoding, so "/a%2Fb/c" gives "a/b" and "c". A trailing slash adds an empty
// last segment; "/" alone gives no segments.
QStringList Uri::pathSegments() const
{
    return decodedPathSegments(m_path, [](QStringView segment) { return decodeComponent(segment, false); });
}

QueryMapAll Uri::queryParametersAll() const
{
    QueryMapAll result;
    // The pairs below are views into this string, so it has to outlive the loop; query() returns a
    // temporary.
    const QString query = this->query();
    if (query.isEmpty())
        return result;
    for (const QStringView pair : QStringView(query).split(QLatin1Char('&'))) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" has the value "b=c", and "a" alone has an empty
        // one.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = decodeComponent(eq < 0 ? pair : pair.left(eq), true);
        const QString value = eq < 0 ? QString() : decodeComponent(pair.mid(eq + 1), true);
        auto it = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == key; });
        if (it == result.end())
            result.append({key, QStringList{value}});
        else
            it->second.append(value);
    }
    return result;
}

QueryMap Uri::queryParameters() const
{
    QueryMap result;
    // A key enters the list together with its first value, so last() has something to return:
    // "a=1&b=2&a=3" gives a=3, b=2.
    for (const auto& [key, values] : queryParametersAll())
        result.append({key, values.last()});
    return result;
}

// Port and user info stay. Setting m_hasAuthority matters for a URI that had none, because
// toString would otherwise leave the host out.
Uri Uri::withHost(const QString& host) const
{
    Uri copy = *this;
    copy.m_host = host.toLower();
    copy.m_hasAuthority = true;
    return copy;
}

Uri Uri::withQuery(std::optional<QString> rawQuery) const
{
    Uri copy = *this;
    // Stored as given, unlike withPath, which cleans its text; the caller supplies a query that is
    // already escaped.
    copy.m_query = std::move(rawQuery);
    return copy;
}

Uri Uri::withPath(const QString& rawPath) const
{
    Uri copy = *this;
    copy.m_path = cleanComponent(rawPath);
    return copy;
}

Uri Uri::withoutFragment() const
{
    Uri copy = *this;
    // Reset, not emptied: an empty fragment would still be written as "#".
    copy.m_fragment.reset();
    return copy;
}

QString Uri::authorityHost() const
{
    return m_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host;
}

// Gives the parsed form, not the input text: scheme and host are in lower case and a default port
// is gone.
QString Uri::toString() const
{
    QString out;
    if (!m_scheme.isEmpty())
        out += m_scheme + QLatin1Char(':');
    if (m_hasAuthority) {
        out += QStringLiteral("//");
        if (!m_userInfo.isEmpty())
            out += m_userInfo + QLatin1Char('@');
        out += authorityHost();
        if (m_port)
            out += QLatin1Char(':') + QString::number(*m_port);
    }
    out += m_path;
    if (m_query)
        out += QLatin1Char('?') + *m_query;
    if (m_fragment)
        out += QLatin1Char('#') + *m_fragment;
    return out;
}

// Works on UTF-8 bytes. A literal "+" becomes "%2B", so decodeComponent with plusAsSpace restores
// the text: "a b+é" gives "a+b%2B%C3%A9".
QString Uri::encodeQueryComponent(const QString& text)
{
    QString out;
    for (const unsigned char byte : text.toUtf8()) {
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                                || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
                                || byte == '~';
        if (unreserved) {
            out += QLatin1Char(char(byte));
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else {
            appendPercentEscape(out, byte);
        }
    }
    return out;
}

QString Uri::buildQuery(const QueryMap& map)
{
    QStringList pairs;
    // The "=" is written even for an empty value, so a query of just "a" comes back as "a=".
    for (const auto& [key, value] : map)
        pairs.append(encodeQueryComponent(key) + QLatin1Char('=') + encodeQueryComponent(value));
    return pairs.join(QLatin1Char('&'));
}

} // namespace korvel
