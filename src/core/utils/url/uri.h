#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// A URI whose text or escapes cannot be read.
class UriFormatError final : public std::exception {
public:
    explicit UriFormatError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Query parameters in order of first appearance; a repeated key keeps its
// first position and takes the later value.
using QueryMap = QList<QPair<QString, QString>>;
using QueryMapAll = QList<QPair<QString, QStringList>>;

void setQueryValue(QueryMap& map, const QString& key, const QString& value);

// Appends "%" and the byte as two upper-case hexadecimal digits.
void appendPercentEscape(QString& out, unsigned char byte);

// The segments of a raw path without its leading "/", each decoded.
template <class Decode>
QStringList decodedPathSegments(QStringView rawPath, Decode decode)
{
    if (rawPath.startsWith(QLatin1Char('/')))
        rawPath = rawPath.mid(1);
    QStringList segments;
    if (rawPath.isEmpty())
        return segments;
    for (const QStringView segment : rawPath.split(QLatin1Char('/')))
        segments.append(decode(segment));
    return segments;
}

// An RFC 3986 reference. QUrl decodes invalid UTF-8 escapes silently and
// re-encodes parts on the way; the rules built on this type need to see the
// raw parts and to be told when escapes do not decode, so it keeps the text
// of path, query and fragment as written (lone "%" and characters that can
// never appear in a URI are escaped).
class Uri final {
public:
    // Throws UriFormatError on a bad scheme, an unclosed IPv6 host or a bad port.
    static Uri parse(const QString& text);
    // None where parse would throw.
    static std::optional<Uri> tryParse(const QString& text);

    // Lower-cased; empty when there is none.
    const QString& scheme() const { return m_scheme; }
    bool hasAuthority() const { return m_hasAuthority; }
    const QString& userInfo() const { return m_userInfo; }
    // Lower-cased; an IPv6 literal comes without its brackets.
    const QString& host() const { return m_host; }
    // None when absent or equal to the scheme's default port.
    std::optional<int> port() const { return m_port; }
    const QString& path() const { return m_path; }
    bool hasQuery() const { return m_query.has_value(); }
    QString query() const { return m_query.value_or(QString()); }
    bool hasFragment() const { return m_fragment.has_value(); }
    QString fragment() const { return m_fragment.value_or(QString()); }

    // Decoded segments; throw UriFormatError when an escape is not UTF-8.
    QStringList pathSegments() const;
    QueryMapAll queryParametersAll() const;
    QueryMap queryParameters() const;

    Uri withHost(const QString& host) const;
    // Sets the raw query; none removes it.
    Uri withQuery(std::optional<QString> rawQuery) const;
    Uri withPath(const QString& rawPath) const;
    Uri withoutFragment() const;

    QString toString() const;
    // The host as written in an authority: IPv6 in square brackets.
    QString authorityHost() const;

    // Form encoding of a query: letters, digits and "-._~" kept, space as "+".
    static QString buildQuery(const QueryMap& map);
    static QString encodeQueryComponent(const QString& text);
    // Strict UTF-8 decoding of percent escapes; throws UriFormatError.
    static QString decodeComponent(QStringView raw, bool plusAsSpace);

private:
    Uri() = default;

    QString m_scheme;
    bool m_hasAuthority = false;
    QString m_userInfo;
    QString m_host;
    std::optional<int> m_port;
    QString m_path;
    std::optional<QString> m_query;
    std::optional<QString> m_fragment;
};

} // namespace korvel
