// An answer of the maker's API as the backend client takes it: a loopback
// server sends the input as a JSON body, and the client decodes it and
// unwraps its envelope. Capped with -max_len: see fuzz_ytdlp_info.cpp.
#include "core/errors/app_exception.h"
#include "core/network/backend_client.h"
#include "core/network/error_reporter_service.h"
#include "core/network/network_monitor_service.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/utils/json_fields.h"
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace korvel;

namespace {

class NoCredentials final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

class Online final : public NetworkMonitorService {
public:
    QCoro::Task<bool> isOnline() override { co_return true; }
};

// Answers every request with the body of the input being run.
class AnswerServer {
public:
    AnswerServer() {
        m_server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            res.set_content(m_body, "application/json");
        });
        // Without it each answer waits for the client's delayed acknowledgement.
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~AnswerServer() {
        m_server.stop();
        m_thread.join();
    }
    void setBody(std::string body) {
        std::lock_guard lock(m_mutex);
        m_body = std::move(body);
    }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::mutex m_mutex;
    std::string m_body;
    int m_port = 0;
    std::thread m_thread;
};

struct Harness {
    AnswerServer server;
    Online monitor;
    std::unique_ptr<BackendClient> client;

    Harness() {
        BackendEndpoint endpoint;
        endpoint.origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        DeviceIdentity identity;
        identity.currentFingerprint = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        identity.hashedLegacyFingerprint = [] { return QString(); };
        identity.appVersion = QStringLiteral("1.0.0");
        identity.brand = QStringLiteral("korvel");
        client = std::make_unique<BackendClient>(std::make_shared<NoCredentials>(),
                                                 std::make_shared<NoOpErrorReporter>(), &monitor, endpoint,
                                                 identity, std::make_shared<SystemClock>());
    }
};

Harness* harness = nullptr;

// A coroutine of its own, not a lambda: GCC 12 emits a coroutine lambda
// inside an extern "C" function twice.
QCoro::Task<> fetch() {
    try {
        (void)co_await harness->client->getPublic<Json>([](const Json& data) { return data; });
    } catch (const AppException&) {
    } catch (const JsonFieldTypeError&) {
    } catch (...) {
        // An error of a type the callers do not expect; waitFor would never return with it.
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness->server.setBody(std::string(reinterpret_cast<const char*>(data), size));
    QCoro::waitFor(fetch());
    return 0;
}
