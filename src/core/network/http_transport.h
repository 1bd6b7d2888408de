#pragma once

#include "core/network/http_types.h"

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

struct HttpTimeouts {
    std::chrono::milliseconds connect{30'000};
    std::chrono::milliseconds send{30'000};
    std::chrono::milliseconds receive{60'000};
};

// Sends one request and waits for its whole answer. Answers outside 200 to
// 299 and every failure throw TransportError; nothing is retried.
class HttpTransport final {
public:
    // `extraTrusted` certificates are trusted beside the system's.
    HttpTransport(HttpTimeouts timeouts, QList<QSslCertificate> extraTrusted = {});
    ~HttpTransport();

    QCoro::Task<HttpResponse> send(HttpRequest request);
    // Aborts every request in flight; they fail with the kind cancel.
    void cancelAll();

private:
    HttpTimeouts m_timeouts;
    QList<QSslCertificate> m_extraTrusted;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace korvel
