/*
 * Sends HTTP requests through one QNetworkAccessManager and turns each outcome into a response or
 * a TransportError. send starts the request, arms a timer that follows its phases and suspends
 * until the reply finishes. It then checks in a fixed order: reply gone, time limit, no status,
 * undecodable body, status outside 200 to 299, late network error. cancelAll, which the destructor
 * also runs, aborts the open replies, and the sends waiting on them fail.
 */
#include "core/network/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <qcoronetworkreply.h>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The phase picks the time budget, and the phase at a timeout picks the error kind.
enum class Phase { connecting, sending, receiving };

// An empty body becomes JSON null whatever its content type. A type that contains "json", such as
// application/problem+json, is parsed, and other bytes are kept as one string.
Json decodeBody(const QByteArray& bytes, const QByteArray& contentType)
{
    if (bytes.isEmpty())
        return nullptr;
    if (contentType.toLower().contains("json")) {
        Json parsed = parseJsonLenient(bytes);
        if (parsed.is_discarded())
            throw std::runtime_error("response body is not valid JSON");
        return parsed;
    }
    return bytes.toStdString();
}

TransportError mapReplyError(QNetworkReply::NetworkError code, const QString& text, HttpRequest request)
{
    using E = QNetworkReply::NetworkError;
    using K = TransportErrorKind;
    switch (code) {
    case E::ConnectionRefusedError:
    case E::HostNotFoundError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyNotFoundError:
    case E::ProxyConnectionClosedError:
        return TransportError(K::connectionError, std::move(request), {}, {}, UnderlyingError::socket, text);
    // The transport's own time limits do not arrive here: they abort the reply, and send throws
    // for them before it maps any error.
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return TransportError(K::receiveTimeout, std::move(request), {}, {}, UnderlyingError::socket, text);
    case E::RemoteHostClosedError:
        return TransportError(K::unknown, std::move(request), {}, {}, UnderlyingError::socket, text);
    case E::SslHandshakeFailedError:
    case E::UnknownProxyError:
        return TransportError(K::unknown, std::move(request), {}, {}, UnderlyingError::tls, text);
    case E::ProtocolFailure:
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
        return TransportError(K::unknown, std::move(request), {}, {}, UnderlyingError::httpProtocol, text);
    // abort() ends a reply with this code, which is how cancelAll shows up as a cancel.
    case E::OperationCanceledError:
        return TransportError(K::cancel, std::move(request), {}, u"The request was cancelled"_s);
    default:
        return TransportError(K::unknown, std::move(request), {}, {}, UnderlyingError::other, text);
    }
}

} // namespace

HttpTransport::HttpTransport(HttpTimeouts timeouts, QList<QSslCertificate> extraTrusted)
    : m_timeouts(timeouts)
    , m_extraTrusted(std::move(extraTrusted))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Redirects are followed, except from https to http.
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpTransport::~HttpTransport()
{
    cancelAll();
}

void HttpTransport::cancelAll()
{
    // The waiting request resumes on a later turn of the loop and deletes its
    // reply then, so the reply must outlive the manager.
    for (auto* reply : m_manager->findChildren<QNetworkReply*>()) {
        if (reply->isFinished())
            continue;
        reply->setParent(nullptr);
        reply->abort();
    }
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!m_extraTrusted.isEmpty()) {
        // Starting from the default configuration adds the extra certificates to the usual
        // authorities instead of replacing them.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraTrusted);
        networkRequest.setSslConfiguration(tls);
    }
    const QByteArray body = request.body ? QByteArray::fromStdString(request.body->dump()) : QByteArray();
    // The pointer is weak because the reply can be deleted while send is suspended; the null check
    // after the wait relies on it.
    QPointer<QNetworkReply> reply = request.body
                                        ? m_manager->sendCustomRequest(networkRequest, request.method, body)
                                        : m_manager->sendCustomRequest(networkRequest, request.method);

    // One timer follows the phases: connecting until the request starts
    // going out, sending while the body goes out, receiving after that, with
    // the receive budget renewed whenever bytes arrive.
    auto phase = std::make_shared<Phase>(Phase::connecting);
    // Only the timer sets this, which tells its abort apart from one by cancelAll.
    auto timedOut = std::make_shared<std::optional<Phase>>();
    // As a child of the reply, the timer is deleted with it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The reply can outlive this transport (see cancelAll), and an aborted
    // reply still reports progress, so the timer holds its own budgets.
    const auto arm = [timer, timeouts = m_timeouts, phase] {
        const auto budget = *phase == Phase::connecting ? timeouts.connect
                            : *phase == Phase::sending  ? timeouts.send
                                                        : timeouts.receive;
        // Starting a running timer replaces the time left, so budgets do not add up: a request
        // sent after 4 s of a 10 s connect budget still gets its full receive budget.
        timer->start(budget);
    };
    QObject::connect(timer, &QTimer::timeout, reply, [reply, phase, timedOut] {
        *timedOut = *phase;
        // The phase is stored first because abort() finishes the reply at once, and the resumed
        // send reads it.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [phase, arm](qint64 sent, qint64 total) {
        // Only a partial upload enters the sending phase. A 100 byte body reported as 100 of 100
        // stays in connecting until requestSent. Later progress neither renews the send budget nor
        // moves the phase back.
        if (sent > 0 && sent < total && *phase == Phase::connecting) {
            *phase = Phase::sending;
            arm();
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [phase, arm] {
        *phase = Phase::receiving;
        arm();
    });
    // The receive budget thus limits silence, not length: a 60 s download passes a 10 s budget if
    // no gap between chunks reaches 10 s.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [phase, arm] {
        *phase = Phase::receiving;
        arm();
    });
    arm();

    // The -1 turns off QCoro's own limit, leaving the timer to bound the wait. The transport may
    // be gone when send resumes, so no member may be used below.
    co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    if (!reply)
        throw TransportError(TransportErrorKind::cancel, std::move(request), {}, u"The request was cancelled"_s);
    // The reply stays readable until control returns to the event loop, so there must be no
    // further await below.
    reply->deleteLater();
    timer->stop();

    // This comes before the reply's own error, which after the timer's abort would read as a
    // cancel.
    if (*timedOut) {
        const auto kind = **timedOut == Phase::connecting ? TransportErrorKind::connectionTimeout
                          : **timedOut == Phase::sending  ? TransportErrorKind::sendTimeout
                                                          : TransportErrorKind::receiveTimeout;
        throw TransportError(kind, std::move(request));
    }

    // Without a status no response head came in, and the network error is all there is to report.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw mapReplyError(reply->error(), reply->errorString(), std::move(request));

    HttpResponse response;
    response.statusCode = status.toInt();
    std::optional<QString> decodeFailure;
    try {
        response.body = decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    } catch (const std::exception& e) {
        decodeFailure = QString::fromUtf8(e.what());
    }
    // A malformed JSON body outranks the status: a 500 with broken JSON ends as unknown, not
    // badResponse, but its response still carries the 500.
    if (decodeFailure)
        throw TransportError(TransportErrorKind::unknown, std::move(request), response, {}, UnderlyingError::other,
                             *decodeFailure);
    // The text takes the number from the attribute because the response may already be moved from
    // when it is built.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw TransportError(TransportErrorKind::badResponse, std::move(request), std::move(response),
                             u"The server answered with status "_s + QString::number(status.toInt()));
    // A good status can still come with an error, such as a connection lost midway; without this
    // check a cut text body would pass as whole.
    if (reply->error() != QNetworkReply::NoError)
        throw mapReplyError(reply->error(), reply->errorString(), std::move(request));
    co_return response;
}

} // namespace korvel
