#pragma once

#include "core/logging/stack_trace.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// One request with its headers and metadata. Metadata travels with the
// request through every stage and is never sent.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<Json> body;
    Json metadata = Json::object();

    std::optional<QByteArray> header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
    bool flag(const char* key) const;
    void setFlag(const char* key, bool value = true);
};

// An answer: its status and its body, decoded as JSON when the server says
// it is JSON, else as text (null when empty).
struct HttpResponse {
    int statusCode = 0;
    Json body;
};

enum class TransportErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};
QString toString(TransportErrorKind kind); // "TransportErrorKind.badResponse"

// What lies under an unknown failure.
enum class UnderlyingError { none, socket, tls, httpProtocol, other };

// A failed request: no answer, or an answer outside 200 to 299.
class TransportError final : public std::exception {
public:
    TransportError(TransportErrorKind kind, HttpRequest request, std::optional<HttpResponse> response = {},
                   std::optional<QString> message = {}, UnderlyingError underlying = UnderlyingError::none,
                   QString underlyingText = {});

    TransportErrorKind kind() const { return m_kind; }
    const HttpRequest& request() const { return m_request; }
    HttpRequest& request() { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    const std::optional<QString>& message() const { return m_message; }
    UnderlyingError underlying() const { return m_underlying; }
    const QString& underlyingText() const { return m_underlyingText; }
    const StackTrace& stackTrace() const { return m_stackTrace; }
    // Method, URL without query, kind, status and cause, for the debug log.
    QString describe() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    TransportErrorKind m_kind;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
    std::optional<QString> m_message;
    UnderlyingError m_underlying;
    QString m_underlyingText;
    StackTrace m_stackTrace;
    std::string m_what;
};

} // namespace korvel
