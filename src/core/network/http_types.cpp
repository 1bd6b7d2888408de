/*
 * Gives requests case-insensitive header access and boolean metadata flags, and builds the error
 * for a failed request. Headers are a plain list, so lookups walk it in order and duplicates can
 * exist. TransportError composes its log text once, at construction, from the parts it has just
 * stored.
 */
#include "core/network/http_types.h"

#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Overwrites the first match where it stands, keeping its position and spelling; a later
    // duplicate stays as it was.
    for (auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name)
{
    // Unlike setHeader, this acts on every match.
    headers.removeIf([&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpRequest::flag(const char* key) const
{
    const auto it = metadata.find(key);
    // A missing key or a value that is not a boolean reads as false instead of throwing.
    return it != metadata.end() && it->is_boolean() && it->get<bool>();
}

void HttpRequest::setFlag(const char* key, bool value)
{
    metadata[key] = value;
}

QString toString(TransportErrorKind kind)
{
    // Indexed by the enum's value, so the order must follow TransportErrorKind: badResponse is 4
    // and picks the fifth name.
    static const std::array<const char*, 8> names{"connectionTimeout", "sendTimeout",  "receiveTimeout",
                                                  "badCertificate",    "badResponse",  "cancel",
                                                  "connectionError",   "unknown"};
    return u"TransportErrorKind."_s + QLatin1StringView(names[size_t(kind)]);
}

// m_what must stay the last member, since describe() reads the others. Later changes through
// request() do not reach what().
TransportError::TransportError(TransportErrorKind kind, HttpRequest request, std::optional<HttpResponse> response,
                               std::optional<QString> message, UnderlyingError underlying, QString underlyingText)
    : m_kind(kind)
    , m_request(std::move(request))
    , m_response(std::move(response))
    , m_message(std::move(message))
    , m_underlying(underlying)
    , m_underlyingText(std::move(underlyingText))
    , m_stackTrace(currentStackTrace())
    , m_what(describe().toStdString())
{
}

QString TransportError::describe() const
{
    QString text = QString::fromLatin1(m_request.method) + u" "_s
                   + m_request.url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo) + u" "_s
                   + toString(m_kind);
    if (m_response)
        text += u" status "_s + QString::number(m_response->statusCode);
    if (m_message)
        text += u": "_s + *m_message;
    if (!m_underlyingText.isEmpty())
        text += u" ("_s + m_underlyingText + u")"_s;
    return text;
}

} // namespace korvel
