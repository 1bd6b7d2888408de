/*
 * Runs a local HTTPS server whose one handler takes GET, POST and DELETE under /api/v1, records
 * what came in and replies from a table the test fills. The handler runs on the server's threads
 * while the test thread reads the record and changes the table, so both are kept behind one mutex.
 * A test sets its answers, sends requests through a client from client(), then reads back what was
 * recorded.
 */
#include "backend_fixture.h"

namespace korvel::test {

FakeBackend::FakeBackend()
{
    m_certificate = TestCertificate::create(m_dir.path());
    m_server = std::make_unique<LocalHttpServer>(m_certificate);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    const std::string any = R"(/api/v1/.*)";
    m_server->server().Get(any, handler);
    m_server->server().Post(any, handler);
    m_server->server().Delete(any, handler);
    // The routes are in place before the server starts, so an early request can't miss them.
    m_server->start();
}

FakeBackend::~FakeBackend()
{
    // The handler uses the mutex, the record and the table, which are declared after the server
    // and so destroyed before it. Stopping here ends the handler's work while they still exist.
    m_server->stop();
}

void FakeBackend::handle(const httplib::Request& req, httplib::Response& res)
{
    Answer reply;
    {
        // The lock covers recording and lookup only; the answer is copied out and sent after it is
        // released.
        std::lock_guard lock(m_mutex);
        const std::string path = req.path.substr(std::string("/api/v1").size());
        // No body is recorded as null. The last argument turns exceptions off, so text that isn't
        // JSON becomes a discarded value instead of throwing in the handler.
        Json body = req.body.empty() ? Json() : Json::parse(req.body, nullptr, false);
        m_seen.push_back({req.method, path, req.get_header_value("X-API-Key"), body,
                          std::multimap<std::string, std::string>(req.params.begin(), req.params.end())});
        const auto it = m_answers.find(req.method + " " + path);
        if (it != m_answers.end())
            reply = it->second;
    }
    res.status = reply.status;
    // An answer with its own Content-Type carries its text as it stands (a proxy's HTML page).
    const auto type = reply.headers.find("Content-Type");
    // Content-Type is left to set_content below, which sets that header itself.
    for (const auto& [name, value] : reply.headers)
        if (name != "Content-Type")
            res.set_header(name, value);
    if (type != reply.headers.end() && reply.body.is_string())
        res.set_content(reply.body.get<std::string>(), type->second);
    else
        res.set_content(reply.body.dump(), "application/json");
}

void FakeBackend::answer(const std::string& method, const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    // A second answer for the same method and path replaces the first, so a test can change the
    // reply between two requests.
    m_answers[method + " " + path] = std::move(answer);
}

void FakeBackend::answerData(const std::string& method, const std::string& path, Json data)
{
    answer(method, path, {200, Json{{"success", true}, {"data", std::move(data)}}, {}});
}

std::vector<FakeBackend::Seen> FakeBackend::requests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Seen> out;
    for (const Seen& seen : m_seen) {
        if (seen.path == path)
            out.push_back(seen);
    }
    return out;
}

std::unique_ptr<BackendClient> FakeBackend::client(std::shared_ptr<CredentialStore> credentials)
{
    BackendEndpoint endpoint;
    endpoint.origin = origin();
    endpoint.extraTrusted = QSslCertificate::fromPath(m_certificate.certificatePath);
    DeviceIdentity identity;
    identity.currentFingerprint = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("fp"); };
    identity.hashedLegacyFingerprint = [] { return QStringLiteral("legacy"); };
    identity.appVersion = QStringLiteral("2.3.4");
    identity.brand = QStringLiteral("korvel");
    // The client gets a plain pointer to the monitor, so this object has to outlive it.
    return std::make_unique<BackendClient>(std::move(credentials), reporter, &monitor, endpoint, identity, clock);
}

} // namespace korvel::test
