#pragma once

#include "core/config/app_constants.h"
#include "core/network/http_transport.h"
#include "core/platform/clock.h"
#include "core/utils/url/uri.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AsyncQueue;
class CredentialStore;
class DeviceRegistrationGate;
class ErrorReporterService;
class NetworkMonitorService;

// Where the maker's API lives. The origin and the extra trusted certificates
// are settings; every call path goes below "/api/v1".
struct BackendEndpoint {
    QString origin = QStringLiteral("https://api.korvel.app");
    // Trusted beside the system's certificates for every request, or none.
    QList<QSslCertificate> extraTrusted;
    HttpTimeouts timeouts;
    QString baseUrl() const { return origin + QStringLiteral("/api/v1"); }
};

// What the device registers itself with.
struct DeviceIdentity {
    // The current fingerprint; none when the machine identity cannot be read.
    std::function<QCoro::Task<std::optional<QString>>()> currentFingerprint;
    std::function<QString()> hashedLegacyFingerprint;
    QString os = AppConstants::platform();
    QString osVersion;
    QString appVersion;
    QString brand;
};

// Extra headers and request metadata of one call.
struct RequestOptions {
    QList<QPair<QByteArray, QByteArray>> headers;
    Json metadata = Json::object();
};

// The one client of the maker's REST API: JSON with the application's
// headers, the answer envelope, errors mapped to AppException::network, and
// the device re-registered when the server refuses its key.
class BackendClient final : public QObject {
    Q_OBJECT
public:
    BackendClient(std::shared_ptr<CredentialStore> credentials, std::shared_ptr<ErrorReporterService> reporter,
                  NetworkMonitorService* networkMonitor, BackendEndpoint endpoint, DeviceIdentity identity,
                  std::shared_ptr<const Clock> clock, QObject* parent = nullptr);
    ~BackendClient() override;

    template <class T>
    using Parse = std::function<T(const Json&)>;

    template <class T>
    QCoro::Task<T> get(QString path, Parse<T> parse, QueryMap query = {}, RequestOptions options = {})
    {
        const Json data = co_await getData(std::move(path), std::move(query), std::move(options));
        co_return parse(data);
    }
    template <class T>
    QCoro::Task<T> post(QString path, Json body, Parse<T> parse, RequestOptions options = {})
    {
        const Json data = co_await postData(std::move(path), std::move(body), std::move(options), true);
        co_return parse(data);
    }
    // Sends no API key; a refused key starts no re-registration.
    template <class T>
    QCoro::Task<T> postNoAuth(QString path, Json body, Parse<T> parse, RequestOptions options = {})
    {
        const Json data = co_await postData(std::move(path), std::move(body), std::move(options), false);
        co_return parse(data);
    }
    // GET "/incidents/feed" without an API key and without diagnostics.
    template <class T>
    QCoro::Task<T> getPublic(Parse<T> parse, QueryMap query = {})
    {
        const Json data = co_await getPublicData(std::move(query));
        co_return parse(data);
    }
    QCoro::Task<> postVoid(QString path, Json body, RequestOptions options = {});
    QCoro::Task<> deleteVoid(QString path);

    // Serialises device registrations with the client's own re-registration.
    DeviceRegistrationGate& registrationGate() { return *m_gate; }
    // The online state as "unknown", "true" or "false".
    QString onlineState() const;
    void dispose();

Q_SIGNALS:
    // After each successful re-registration.
    void reRegistered();

private:
    enum class Pipeline { main, authFree };

    // The monitor's first answer, unless a change came before it.
    QCoro::Task<> readInitialOnline(QPointer<NetworkMonitorService> monitor);
    QCoro::Task<Json> getData(QString path, QueryMap query, RequestOptions options);
    QCoro::Task<Json> postData(QString path, Json body, RequestOptions options, bool withAuth);
    QCoro::Task<Json> getPublicData(QueryMap query);
    QCoro::Task<HttpResponse> call(HttpRequest request, Pipeline pipeline);

    HttpRequest makeRequest(const QByteArray& method, const QString& path, const QueryMap& query,
                            std::optional<Json> body, const RequestOptions& options) const;
    // Sends on one pipeline with the observation of the request and answer.
    QCoro::Task<HttpResponse> transmit(HttpTransport& transport, HttpRequest request);
    QCoro::Task<HttpResponse> sendMain(HttpRequest request);
    QCoro::Task<HttpResponse> sendAuthFree(HttpRequest request);
    QCoro::Task<HttpResponse> handleRefusedKey(TransportError error);
    QCoro::Task<std::optional<QString>> keyAfterRegistration(std::optional<QString> staleKey);
    QCoro::Task<bool> performReRegistration();

    Json unwrap(const HttpRequest& request, const HttpResponse& response, bool withData);
    void reportEnvelopeError(const HttpRequest& request, const HttpResponse& response, const Json& error);
    void observeRequest(HttpRequest& request) const;
    void observeResponse(const HttpRequest& request, const HttpResponse& response) const;
    void observeError(const TransportError& error) const;
    Json httpMetadata(const HttpRequest& request, std::optional<int> status) const;
    std::optional<qint64> durationMs(const HttpRequest& request) const;

    std::shared_ptr<CredentialStore> m_credentials;
    std::shared_ptr<ErrorReporterService> m_reporter;
    QPointer<NetworkMonitorService> m_networkMonitor;
    BackendEndpoint m_endpoint;
    DeviceIdentity m_identity;
    std::shared_ptr<const Clock> m_clock;
    QByteArray m_appVersion;
    std::unique_ptr<HttpTransport> m_http;
    std::unique_ptr<HttpTransport> m_authHttp;
    DeviceRegistrationGate* m_gate;
    std::unique_ptr<AsyncQueue> m_authRequests;
    std::unique_ptr<AsyncQueue> m_authErrors;
    std::optional<Instant> m_lastFailedRegistration;
    std::optional<bool> m_online;
    QMetaObject::Connection m_onlineConnection;
    // Silences the signal only: a re-registration in flight still completes.
    bool m_disposed = false;
};

// The key codes after which a re-registration may help.
bool isRecoverableApiKeyErrorCode(const std::optional<QString>& code);
// A connection failure of a backend request (time-outs, refused or broken
// connections, TLS and protocol failures), which crash reports leave out.
bool isBackendNetworkFailure(const std::exception_ptr& error);
// A response body as text for a report, at most 512 characters.
std::optional<QString> extractBodyExcerpt(const HttpResponse& response);

} // namespace korvel
