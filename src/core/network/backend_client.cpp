/*
 * Sends backend calls and turns their answers into data or exceptions. A public method builds a
 * request, and call() passes it to sendMain, which adds the stored key and can recover from a
 * refused one, or to sendAuthFree, which does neither. unwrap() then opens the JSON envelope. One
 * queue orders the key reads and another the recoveries, while the observe methods leave
 * breadcrumbs and error reports. Coroutines test a Lifetime after awaiting, because the client may
 * be destroyed while they are suspended.
 */
#include "core/network/backend_client.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/network/async_queue.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/network/device_registration_gate.h"
#include "core/network/error_reporter_service.h"
#include "core/network/network_monitor_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json_fields.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kApiKey = u"backend_api_key"_s;
const QString kDeviceId = u"device_id"_s;
constexpr auto kRegistrationCoolDown = std::chrono::seconds(60);

// Chooses the user-facing message by the kind of failure. For an HTTP error the body is searched
// in a fixed order: the envelope's error object, then data.reason, then the bare status.
AppException mapTransportError(const TransportError& error)
{
    switch (error.kind()) {
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::sendTimeout:
    case TransportErrorKind::receiveTimeout:
        return AppException::network(u"Connection timed out"_s);
    case TransportErrorKind::badResponse: {
        // A bad response without an attached answer is reported as status 0.
        const int status = error.response() ? error.response()->statusCode : 0;
        const Json body = error.response() ? error.response()->body : Json();
        const QString generic = u"Server error ("_s + QString::number(status) + u")"_s;
        if (const Json* envelopeError = JsonLenient::optionalObject(body, "error"))
            return AppException::network(JsonLenient::textOr(*envelopeError, "message", u"Server error"_s),
                                         status, JsonLenient::memberOrNull(*envelopeError, "code"));
        // The reason becomes the code and not the message: status 503 with
        // {"data":{"reason":"busy"}} gives "Server error (503)" with code "busy".
        if (const Json* reason = JsonLenient::member(JsonLenient::memberOrNull(body, "data"), "reason");
            reason && reason->is_string())
            return AppException::network(generic, status, *reason);
        return AppException::network(generic, status);
    }
    case TransportErrorKind::connectionError:
        return AppException::network(u"Cannot connect to server"_s);
    case TransportErrorKind::badCertificate:
    case TransportErrorKind::cancel:
    case TransportErrorKind::unknown:
        break;
    }
    return AppException::network(error.message().value_or(u"Network error"_s));
}

// The error of a request whose client went away while it was in flight.
TransportError cancelled(HttpRequest request)
{
    return TransportError(TransportErrorKind::cancel, std::move(request), {}, u"The request was cancelled"_s);
}

// An absent number becomes JSON null, so the key stays present in the metadata.
Json optionalInt(std::optional<qint64> value)
{
    return value ? Json(*value) : Json();
}

} // namespace

// Matches the exact, case-sensitive codes for which handleRefusedKey may register the device
// again; no code means false.
bool isRecoverableApiKeyErrorCode(const std::optional<QString>& code)
{
    static const QStringList codes{u"INVALID_API_KEY"_s, u"MISSING_API_KEY"_s, u"REVOKED_API_KEY"_s,
                                   u"EXPIRED_API_KEY"_s};
    return code && codes.contains(*code);
}

// Rethrows the stored exception to regain its type, so the pointer must hold one. Failures of
// requests not built by makeRequest count as false, as does anything other than a TransportError.
bool isBackendNetworkFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& e) {
        if (!e.request().flag("_backendClientRequest"))
            return false;
        switch (e.kind()) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
        case TransportErrorKind::connectionError:
            return true;
        // An unclassified failure counts just when its cause lies in the socket, TLS or HTTP
        // protocol layer.
        case TransportErrorKind::unknown:
            return e.underlying() == UnderlyingError::socket || e.underlying() == UnderlyingError::tls
                   || e.underlying() == UnderlyingError::httpProtocol;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

// Text bodies are taken as they are and other JSON is dumped compactly. The replace handler
// matters because dump would otherwise throw on invalid UTF-8. A 600-unit text is cut to its first
// 512 UTF-16 units.
std::optional<QString> extractBodyExcerpt(const HttpResponse& response)
{
    const Json& body = response.body;
    if (body.is_null())
        return std::nullopt;
    QString text;
    if (body.is_string())
        text = jsonString(body);
    else
        text = QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return text.size() > 512 ? text.left(512) : text;
}

// Both transports get the same timeouts and trusted certificates, yet stay separate so that
// key-free traffic has its own. m_appVersion reads m_identity because the identity argument has
// been moved from, which requires m_identity to be declared first.
BackendClient::BackendClient(std::shared_ptr<CredentialStore> credentials,
                             std::shared_ptr<ErrorReporterService> reporter, NetworkMonitorService* networkMonitor,
                             BackendEndpoint endpoint, DeviceIdentity identity, std::shared_ptr<const Clock> clock,
                             QObject* parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
    , m_reporter(std::move(reporter))
    , m_networkMonitor(networkMonitor)
    , m_endpoint(std::move(endpoint))
    , m_identity(std::move(identity))
    , m_clock(std::move(clock))
    , m_appVersion(m_identity.appVersion.toUtf8())
    , m_http(std::make_unique<HttpTransport>(m_endpoint.timeouts, m_endpoint.extraTrusted))
    , m_authHttp(std::make_unique<HttpTransport>(m_endpoint.timeouts, m_endpoint.extraTrusted))
    , m_gate(new DeviceRegistrationGate(this))
    , m_authRequests(std::make_unique<AsyncQueue>())
    , m_authErrors(std::make_unique<AsyncQueue>())
{
    // Without a monitor m_online stays empty and reports say "unknown". The signal is connected
    // before the first reading is requested, so a change during that reading is not missed.
    if (m_networkMonitor) {
        m_onlineConnection = connect(m_networkMonitor, &NetworkMonitorService::onlineChanged, this,
                                     [this](bool online) { m_online = online; });
        detach(readInitialOnline(m_networkMonitor), this);
    }
}

QCoro::Task<> BackendClient::readInitialOnline(QPointer<NetworkMonitorService> monitor)
{
    const Lifetime life(this);
    const bool online = co_await monitor->isOnline();
    // A value set by onlineChanged during the await is newer than this reading and must win.
    if (life && !m_online)
        m_online = online;
}

BackendClient::~BackendClient()
{
    // Requests in flight end now, while the client they report to still exists.
    m_disposed = true;
    m_http->cancelAll();
    m_authHttp->cancelAll();
}

// Stops online updates and the reRegistered signal but cancels no request: a registration in
// flight can still store its key. The destructor is what cancels transfers.
void BackendClient::dispose()
{
    disconnect(m_onlineConnection);
    m_disposed = true;
}

QString BackendClient::onlineState() const
{
    if (!m_online)
        return u"unknown"_s;
    return *m_online ? u"true"_s : u"false"_s;
}

// Builds the request without a key; sendMain adds that just before sending. Caller headers and
// metadata are applied after the defaults, so metadata with the same key replaces what was set
// here.
HttpRequest BackendClient::makeRequest(const QByteArray& method, const QString& path, const QueryMap& query,
                                       std::optional<Json> body, const RequestOptions& options) const
{
    HttpRequest request;
    request.method = method;
    QString url = m_endpoint.baseUrl() + path;
    if (!query.isEmpty())
        url += u"?"_s + Uri::buildQuery(query);
    // The path must already be percent-encoded. Strict mode gives an invalid URL for malformed
    // text instead of repairing it.
    request.url = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    request.setHeader("X-App-Version", m_appVersion);
    for (const auto& [name, value] : options.headers)
        request.setHeader(name, value);
    request.body = std::move(body);
    // isBackendNetworkFailure relies on this mark to tell these requests from others.
    request.setFlag("_backendClientRequest");
    for (const auto& [key, value] : options.metadata.items())
        request.metadata[key] = value;
    return request;
}

// Turns a TransportError from either pipeline into an AppException. Other exceptions, such as one
// from the credential store, pass through unchanged.
QCoro::Task<HttpResponse> BackendClient::call(HttpRequest request, Pipeline pipeline)
{
    // GCC 12 mishandles co_await on a conditional expression: one await each.
    std::optional<HttpResponse> response;
    std::optional<TransportError> failure;
    try {
        if (pipeline == Pipeline::main) {
            auto sending = sendMain(std::move(request));
            response = co_await std::move(sending);
        } else {
            auto sending = sendAuthFree(std::move(request));
            response = co_await std::move(sending);
        }
    } catch (const TransportError& error) {
        failure = error;
    }
    if (failure)
        throw mapTransportError(*failure);
    co_return std::move(*response);
}

QCoro::Task<Json> BackendClient::getData(QString path, QueryMap query, RequestOptions options)
{
    // call() receives a copy, so this request stays usable for the cancellation error and for
    // unwrap. The key and start time added on the way are not in it.
    const HttpRequest request = makeRequest("GET", path, query, std::nullopt, options);
    const Lifetime life(this);
    const HttpResponse response = co_await call(request, Pipeline::main);
    // unwrap may use the reporter and other members, so it must not run once the client is gone.
    if (!life)
        throw mapTransportError(cancelled(request));
    co_return unwrap(request, response, true);
}

QCoro::Task<Json> BackendClient::postData(QString path, Json body, RequestOptions options, bool withAuth)
{
    const HttpRequest request = makeRequest("POST", path, {}, std::move(body), options);
    const Lifetime life(this);
    // The key-free pipeline sends no stored key, and a 401 there starts no recovery.
    const Pipeline pipeline = withAuth ? Pipeline::main : Pipeline::authFree;
    const HttpResponse response = co_await call(request, pipeline);
    if (!life)
        throw mapTransportError(cancelled(request));
    co_return unwrap(request, response, true);
}

// Runs through the main pipeline, but the skip header makes sendMain leave out the key. The
// internal mark keeps the request out of breadcrumbs and error reports and also rules out key
// recovery.
QCoro::Task<Json> BackendClient::getPublicData(QueryMap query)
{
    RequestOptions options;
    options.headers.append(qMakePair(QByteArray("X-Skip-Auth"), QByteArray("true")));
    options.metadata["_sentryInternal"] = true;
    const HttpRequest request = makeRequest("GET", u"/incidents/feed"_s, query, std::nullopt, options);
    const Lifetime life(this);
    const HttpResponse response = co_await call(request, Pipeline::main);
    if (!life)
        throw mapTransportError(cancelled(request));
    co_return unwrap(request, response, true);
}

// Checks the envelope like postData but drops its data. On failure the exception carries no error
// code, though the report still does.
QCoro::Task<> BackendClient::postVoid(QString path, Json body, RequestOptions options)
{
    const HttpRequest request = makeRequest("POST", path, {}, std::move(body), options);
    const Lifetime life(this);
    const HttpResponse response = co_await call(request, Pipeline::main);
    if (!life)
        throw mapTransportError(cancelled(request));
    unwrap(request, response, false);
}

QCoro::Task<> BackendClient::deleteVoid(QString path)
{
    const HttpRequest request = makeRequest("DELETE", path, {}, std::nullopt, {});
    const Lifetime life(this);
    const HttpResponse response = co_await call(request, Pipeline::main);
    if (!life)
        throw mapTransportError(cancelled(request));
    unwrap(request, response, false);
}

// Returns the data or throws. A body of {"success":false,"error":{"code":"LIMIT","message":"Slow
// down"}} with status 200 throws "Slow down", 200 and code "LIMIT"; with withData false the code
// is null.
Json BackendClient::unwrap(const HttpRequest& request, const HttpResponse& response, bool withData)
{
    const Json& body = response.body;
    if (!body.is_object())
        throw JsonFieldTypeError(u"The answer is not a JSON object"_s);
    const auto success = body.find("success");
    // Just the boolean true counts as success; 1 or "true" takes the failure path. A successful
    // answer without data yields JSON null.
    if (success != body.end() && success->is_boolean() && success->get<bool>()) {
        const auto data = body.find("data");
        return data == body.end() ? Json() : *data;
    }
    const Json* error = JsonLenient::member(body, "error");
    // A malformed envelope ends in a type error here, before anything is reported.
    if (error && !error->is_object())
        throw JsonFieldTypeError(u"The envelope's error is not an object"_s);
    const Json* message = error ? JsonLenient::member(*error, "message") : nullptr;
    if (message && !message->is_string())
        throw JsonFieldTypeError(u"The envelope's error message is not text"_s);
    const Json code =
        error && JsonLenient::member(*error, "code") ? *JsonLenient::member(*error, "code") : Json();
    reportEnvelopeError(request, response, error ? *error : Json());
    const QString fallback = withData ? u"Unknown error"_s : u"Request failed"_s;
    throw AppException::network(message ? jsonString(*message) : fallback, response.statusCode,
                                withData ? code : Json());
}

// Covers refusals that arrived as an ordinary HTTP answer, which the transport's error path does
// not see. Internal requests are skipped.
void BackendClient::reportEnvelopeError(const HttpRequest& request, const HttpResponse& response, const Json& error)
{
    if (request.flag("_sentryInternal"))
        return;
    const Json* message = JsonLenient::member(error, "message");
    const Json* code = JsonLenient::member(error, "code");
    Json metadata = httpMetadata(request, response.statusCode);
    metadata["http.envelope_error_code"] = code ? *code : Json();
    metadata["http.envelope_error_message"] = message ? *message : Json();
    metadata["network.online"] = toStdString(onlineState());
    const auto exception = AppException::network(message ? jsonString(*message) : u"Envelope error"_s,
                                                 response.statusCode, code ? *code : Json());
    Json backendMetadata{{"op", "http.envelope_error"}};
    backendMetadata.update(metadata);
    safeCaptureException(m_reporter.get(), std::make_exception_ptr(exception), std::nullopt,
                         scopeFromMetadata(u"http.envelope_error"_s, metadata), backendMetadata);
}

// Shared by both kinds of report. The URL is scrubbed before it enters the metadata, and a missing
// status is written as null.
Json BackendClient::httpMetadata(const HttpRequest& request, std::optional<int> status) const
{
    Json metadata = Json::object();
    metadata["http.method"] = request.method.toStdString();
    metadata["http.url"] = toStdString(scrubHttpUrl(request.url));
    metadata["http.status_code"] = status ? Json(*status) : Json();
    return metadata;
}

// Adds the key, transmits, and on failure hands the error to handleRefusedKey, which returns a
// recovered answer or throws.
QCoro::Task<HttpResponse> BackendClient::sendMain(HttpRequest request)
{
    const Lifetime life(this);
    {
        // The turn covers just the key lookup and ends with this block. Requests thus pick up
        // their keys in arrival order but travel concurrently.
        const auto turn = co_await m_authRequests->enter();
        if (request.header("X-Skip-Auth")) {
            // The header is a local marker and is removed so that it does not reach the server.
            request.removeHeader("X-Skip-Auth");
        } else {
            const auto key = co_await m_credentials->read(kApiKey);
            if (!life)
                throw cancelled(std::move(request));
            // With no stored key the request still goes out, and the server's refusal can then
            // trigger registration.
            if (key && !key->isEmpty())
                request.setHeader("X-API-Key", key->toUtf8());
        }
    }
    // The error is carried out of the handler because C++ does not allow co_await inside a catch
    // block.
    std::optional<TransportError> failure;
    try {
        HttpResponse response = co_await transmit(*m_http, request);
        co_return response;
    } catch (const TransportError& error) {
        failure = error;
    }
    if (!life)
        throw *failure;
    HttpResponse recovered = co_await handleRefusedKey(std::move(*failure));
    co_return recovered;
}

// Stamps the request, sends it and records the answer. Transport errors pass through unrecorded,
// leaving each pipeline to decide when to observe them.
QCoro::Task<HttpResponse> BackendClient::transmit(HttpTransport& transport, HttpRequest request)
{
    const Lifetime life(this);
    observeRequest(request);
    HttpResponse response = co_await transport.send(request);
    if (!life)
        throw cancelled(std::move(request));
    observeResponse(request, response);
    co_return response;
}

// Carries key-free posts, the registration itself and the retry after a renewal. It does not call
// handleRefusedKey, so a 401 here cannot start a registration inside another. Failures are
// observed here and thrown as TransportError.
QCoro::Task<HttpResponse> BackendClient::sendAuthFree(HttpRequest request)
{
    const Lifetime life(this);
    std::optional<TransportError> failure;
    try {
        HttpResponse response = co_await transmit(*m_authHttp, request);
        co_return response;
    } catch (const TransportError& error) {
        failure = error;
    }
    if (life)
        observeError(*failure);
    throw *failure;
}

// Tries to renew a refused key and resend the request once. If that is not possible or fails, the
// original error is observed and thrown, not the retry's.
QCoro::Task<HttpResponse> BackendClient::handleRefusedKey(TransportError error)
{
    const Lifetime life(this);
    {
        // Recoveries run one at a time. When five requests fail with the same old key, the first
        // renews it and the others then find the new key in the store.
        const auto turn = co_await m_authErrors->enter();
        const auto& response = error.response();
        const Json* envelopeError = response ? JsonLenient::member(response->body, "error") : nullptr;
        const Json* code = envelopeError ? JsonLenient::member(*envelopeError, "code") : nullptr;
        // Recovery needs a 401 whose envelope holds a recoverable text code. A 403, or a 401 with
        // another code, goes straight to reporting.
        const bool refusedKey = response && response->statusCode == 401 && !error.request().flag("_sentryInternal")
                                && response->body.is_object() && (!envelopeError || envelopeError->is_object())
                                && code && code->is_string() && isRecoverableApiKeyErrorCode(jsonString(*code));
        if (refusedKey) {
            std::optional<QString> staleKey;
            // The stale key comes from the failed request, not the store, because the store may
            // hold a newer one by now.
            if (const auto stale = error.request().header("X-API-Key"))
                staleKey = QString::fromUtf8(*stale);
            auto registering = keyAfterRegistration(staleKey);
            const Caught<std::optional<QString>> registered = co_await caught(std::move(registering));
            // Three outcomes follow: an exception, no key, or a key to retry with. An exception
            // also leaves the key empty, so no retry is attempted.
            std::exception_ptr refreshFailure = registered.exceptionOrNull();
            const std::optional<QString> key = registered.dataOrNull().value_or(std::nullopt);
            if (!refreshFailure && !life)
                throw cancelled(error.request());
            bool retrying = false;
            if (!refreshFailure && !key) {
                appLogger().warning(u"Re-registration failed, returning original error"_s);
                error.request().setFlag("_authRefreshFailed");
            } else if (key) {
                // The copy keeps the method, body and metadata and changes just the key and the
                // retry mark.
                HttpRequest retry = error.request();
                retry.setHeader("X-API-Key", key->toUtf8());
                retry.setFlag("_isRetry");
                retrying = true;
                auto resending = sendAuthFree(std::move(retry));
                Caught<HttpResponse> answer = co_await caught(std::move(resending));
                if (answer.isSuccess())
                    co_return std::move(answer).dataOrThrow();
                refreshFailure = answer.exceptionOrNull();
            }
            if (refreshFailure) {
                // With the client gone, its members must not be touched, so the failure leaves
                // without being logged or observed.
                if (!life)
                    std::rethrow_exception(refreshFailure);
                appLogger().warning(u"Error in auth refresh flow: "_s + errorText(refreshFailure));
                error.request().setFlag("_authRefreshFailed");
                // sendAuthFree has already reported the failed retry; this mark reduces the
                // original error to a breadcrumb, avoiding a second report.
                if (retrying)
                    error.request().setFlag("_suppressBackendErrorReport");
            }
        }
    }
    observeError(error);
    throw error;
}

// Returns a key worth retrying with, or nothing. It prefers a key already renewed by someone else
// and registers the device when there is none.
QCoro::Task<std::optional<QString>> BackendClient::keyAfterRegistration(std::optional<QString> staleKey)
{
    const Lifetime life(this);
    // The gate is awaited before the store is read, so that a key written in the meantime is seen.
    co_await m_gate->idle();
    if (!life)
        co_return std::nullopt;
    const auto current = co_await m_credentials->read(kApiKey);
    if (!life)
        co_return std::nullopt;
    // If the request sent "A" and the store holds "B", "B" is returned without registering. A
    // request sent without a key accepts whatever non-empty key is stored.
    if (current && !current->isEmpty() && current != staleKey)
        co_return current;
    // After a failure at second 0, a refusal at second 59 gives up at once, while one at second 60
    // may register again.
    if (m_lastFailedRegistration && m_clock->now() - *m_lastFailedRegistration < kRegistrationCoolDown)
        co_return std::nullopt;
    appLogger().info(u"Stale API key detected, starting re-registration..."_s);
    std::function<QCoro::Task<bool>()> registration = [this] { return performReRegistration(); };
    const bool succeeded = co_await m_gate->run(std::move(registration));
    if (!life)
        co_return std::nullopt;
    if (succeeded)
        m_lastFailedRegistration.reset();
    else
        m_lastFailedRegistration = m_clock->now();
    // The store, not the registration's result, supplies the key. After a failed registration a
    // key is still accepted if it differs from the refused one.
    const auto renewed = co_await m_credentials->read(kApiKey);
    if (!renewed || renewed->isEmpty())
        co_return std::nullopt;
    if (!succeeded && renewed == staleKey)
        co_return std::nullopt;
    co_return renewed;
}

// Registers this device and stores the new credentials. True means that both were written and the
// client still exists.
QCoro::Task<bool> BackendClient::performReRegistration()
{
    const Lifetime life(this);
    const QString legacy = m_identity.hashedLegacyFingerprint ? m_identity.hashedLegacyFingerprint() : QString();
    std::optional<QString> current;
    if (m_identity.currentFingerprint)
        current = co_await m_identity.currentFingerprint();
    if (!life)
        co_return false;
    Json payload = Json::object();
    // With a current fingerprint "new" and a legacy one "old", both are sent. Without a current
    // one, "old" becomes hardware_id and legacy_hardware_id is left out.
    payload["hardware_id"] = toStdString(current.value_or(legacy));
    payload["os"] = toStdString(m_identity.os);
    payload["os_version"] = toStdString(m_identity.osVersion);
    payload["app_version"] = toStdString(m_identity.appVersion);
    payload["brand"] = toStdString(m_identity.brand);
    if (current)
        payload["legacy_hardware_id"] = toStdString(legacy);
    HttpRequest request = makeRequest("POST", u"/devices/register"_s, {}, std::move(payload), {});

    HttpResponse response;
    // Failures while sending become false, which makes keyAfterRegistration start the cool-down.
    try {
        response = co_await sendAuthFree(std::move(request));
    } catch (const TransportError& error) {
        appLogger().warning(u"Re-registration transport failure: "_s
                            + (error.response() ? QString::number(error.response()->statusCode) : u"none"_s)
                            + u" \u2014 "_s + error.message().value_or(error.underlyingText()));
        co_return false;
    } catch (...) {
        appLogger().warning(u"Re-registration error: "_s + errorText(std::current_exception()));
        co_return false;
    }

    if (!life)
        co_return false;
    const Json& body = response.body;
    const auto success = body.is_object() ? body.find("success") : body.end();
    // The object test must come first, since the iterator is compared with end() just for an
    // object.
    if (!body.is_object() || success == body.end() || !success->is_boolean() || !success->get<bool>()) {
        const Json* error = JsonLenient::member(body, "error");
        const QString detail = error && error->is_object() && JsonLenient::member(*error, "message")
                                   ? valueText(*JsonLenient::member(*error, "message"))
                                   : valueText(body);
        appLogger().warning(u"Re-registration response not successful: "_s + detail);
        co_return false;
    }
    const Json* data = JsonLenient::member(body, "data");
    const Json* apiKey = data ? JsonLenient::member(*data, "api_key") : nullptr;
    const Json* deviceId = data ? JsonLenient::member(*data, "device_id") : nullptr;
    // Both fields are checked before either is stored, so an incomplete answer leaves the old
    // credentials in place. The key must be non-empty text; the device id just has to be text.
    if (!apiKey || !apiKey->is_string() || jsonString(*apiKey).isEmpty() || !deviceId || !deviceId->is_string()) {
        appLogger().warning(u"Re-registration response missing api_key or device_id"_s);
        co_return false;
    }
    co_await m_credentials->write(kApiKey, jsonString(*apiKey));
    if (!life)
        co_return false;
    co_await m_credentials->write(kDeviceId, jsonString(*deviceId));
    if (!life)
        co_return false;
    appLogger().info(u"Re-registered device successfully ("_s + jsonString(*deviceId) + u")"_s);
    // After dispose() the credentials are still stored, but listeners are no longer told.
    if (!m_disposed)
        Q_EMIT reRegistered();
    co_return true;
}

// A retry passes through here again and overwrites the stamp, so its duration excludes the first
// attempt.
void BackendClient::observeRequest(HttpRequest& request) const
{
    request.metadata["_sentryStartMs"] = toMillisecondsSinceEpoch(m_clock->now());
}

// Empty when the stamp is missing or is not an integer. A stamp of 1000 read at 1250 gives 250.
std::optional<qint64> BackendClient::durationMs(const HttpRequest& request) const
{
    const auto it = request.metadata.find("_sentryStartMs");
    if (it == request.metadata.end() || !it->is_number_integer())
        return std::nullopt;
    return toMillisecondsSinceEpoch(m_clock->now()) - it->get<qint64>();
}

// Records an answer the transport accepted. Its envelope may still say failure, which unwrap
// reports separately.
void BackendClient::observeResponse(const HttpRequest& request, const HttpResponse& response) const
{
    if (request.flag("_sentryInternal"))
        return;
    const bool retry = request.flag("_isRetry");
    Json data{{"method", request.method.toStdString()},
              {"url", toStdString(scrubHttpUrl(request.url))},
              {"status", response.statusCode},
              {"duration_ms", optionalInt(durationMs(request))}};
    if (retry)
        data["retry"] = true;
    safeBreadcrumb(m_reporter.get(), retry ? u"http.retry_succeeded"_s : u"http"_s, data);
}

// Leaves a breadcrumb and, unless suppressed, sends an error report. The debug line comes before
// the internal check, so internal requests appear in the log as well.
void BackendClient::observeError(const TransportError& error) const
{
    appLogger().debug(u"[Backend] "_s + error.describe());
    const HttpRequest& request = error.request();
    if (request.flag("_sentryInternal"))
        return;
    const bool suppressed = request.flag("_suppressBackendErrorReport");
    const std::optional<int> status = error.response() ? std::optional(error.response()->statusCode) : std::nullopt;
    Json data{{"method", request.method.toStdString()},
              {"url", toStdString(scrubHttpUrl(request.url))},
              {"status", status ? Json(*status) : Json()},
              {"duration_ms", optionalInt(durationMs(request))}};
    if (request.flag("_isRetry"))
        data["retry"] = true;
    if (request.flag("_authRefreshFailed"))
        data["auth_refresh_failed"] = true;
    safeBreadcrumb(m_reporter.get(), suppressed ? u"http.suppressed_error"_s : u"http.error"_s, data);
    // A suppressed error still leaves its breadcrumb, which keeps the trail complete while just
    // the retry's failure is captured.
    if (suppressed)
        return;
    Json metadata = httpMetadata(request, status);
    metadata["http.error_type"] = toStdString(toString(error.kind()));
    metadata["http.duration_ms"] = optionalInt(durationMs(request));
    metadata["http.retry"] = request.flag("_isRetry");
    metadata["network.online"] = toStdString(onlineState());
    // Timeouts and connection errors without an answer carry no excerpt key.
    if (error.response()) {
        if (const auto excerpt = extractBodyExcerpt(*error.response()))
            metadata["http.response_body_excerpt"] = toStdString(*excerpt);
    }
    Json backendMetadata{{"op", "http.transport_error"}};
    backendMetadata.update(metadata);
    safeCaptureException(m_reporter.get(), std::make_exception_ptr(error), error.stackTrace(),
                         scopeFromMetadata(u"http.transport_error"_s, metadata), backendMetadata);
}

} // namespace korvel
