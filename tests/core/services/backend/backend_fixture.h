/*
 * Gives backend tests a recording server with scripted answers, and a fixture that puts a client,
 * a credential store and consent switches on top of it. Requests made through the service reach
 * the server by way of the client, and the test reads them back by path. The clock, reporter and
 * monitor are public so that the test shares them with the code it drives.
 */
#pragma once

#include "core/network/backend_client.h"
#include "core/network/network_test_doubles.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/telemetry_consent.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::test {

// The maker's API on a local HTTPS server: every request is recorded, and
// each route answers what the test set for it (an empty success by default).
class FakeBackend {
public:
    // The defaults make an empty pair of braces a 200 with a success envelope and null data; tests
    // use that to undo a failure set earlier.
    struct Answer {
        int status = 200;
        Json body = Json{{"success", true}, {"data", nullptr}};
        std::map<std::string, std::string> headers;
    };
    struct Seen {
        std::string method;
        // Without the /api/v1 prefix and the query, and already percent-decoded by httplib.
        std::string path;
        std::string apiKey;
        // Null when the request had no body.
        Json body;
        std::multimap<std::string, std::string> params;
    };

    FakeBackend();
    ~FakeBackend();

    void answer(const std::string& method, const std::string& path, Answer answer);
    void answerData(const std::string& method, const std::string& path, Json data);
    std::vector<Seen> requests(const std::string& path) const;
    size_t count(const std::string& path) const { return requests(path).size(); }

    std::unique_ptr<BackendClient> client(std::shared_ptr<CredentialStore> credentials);
    QString origin() const { return m_server->baseUrl(); }
    QString certificatePath() const { return m_certificate.certificatePath; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    FixedNetworkMonitor monitor;

private:
    void handle(const httplib::Request& req, httplib::Response& res);

    QTemporaryDir m_dir;
    TestCertificate m_certificate;
    std::unique_ptr<LocalHttpServer> m_server;
    // Mutable so that requests(), which is const, can lock it.
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::map<std::string, Answer> m_answers;
};

// The facade over a fake backend, with consent switches the test sets.
struct FacadeFixture {
    // Declared first because the client below is made from it and keeps a pointer to its monitor;
    // members are destroyed in reverse order, so this one goes last.
    FakeBackend backend;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<FixedTelemetryConsent> consent = std::make_shared<FixedTelemetryConsent>();
    std::shared_ptr<BackendClient> client{backend.client(credentials)};

    BackendFacts facts() const
    {
        return {QStringLiteral("korvel"), QStringLiteral("2.3.4"), QStringLiteral("77"), QStringLiteral("Debian 12"),
                backend.clock};
    }
    // Each call makes a new service over the same client and consent, so a service keeps nothing
    // for the next call, but switches and recorded requests carry over.
    std::shared_ptr<BackendService> service() { return std::make_shared<BackendService>(client, consent, facts()); }
};

} // namespace korvel::test
