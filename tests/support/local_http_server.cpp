#include "support/local_http_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace korvel::test {

namespace {

void writePem(const QString& path, const std::function<int(FILE*)>& write)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path.toStdString());
    const int ok = write(file);
    std::fclose(file);
    if (ok != 1)
        throw std::runtime_error("cannot encode " + path.toStdString());
}

// Every answer closes its connection. The server's stop() waits for its
// workers, and a worker holding an idle kept-alive connection only notices
// after the keep-alive timeout (5 s), which every test would otherwise pay
// at teardown.
std::unique_ptr<httplib::Server> closingEachConnection(std::unique_ptr<httplib::Server> server)
{
    server->set_keep_alive_max_count(1);
    return server;
}

// Shuts down the connections this process accepted on `port`. The server's
// stop() waits for its workers, and a worker whose client went quiet (a TLS
// client waiting for its own thread's event loop, which is the one stopping
// the server) only gives up after its read timeout (5 s). The workers still
// close their sockets themselves.
void shutDownConnectionsOn(int port)
{
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int fd = entry.toInt(&numeric);
        if (!numeric)
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET
            && ntohs(local.sin_port) == port)
            ::shutdown(fd, SHUT_RDWR);
    }
}

// One key for every certificate of the process: making an RSA key takes up
// to a second, and no test tells two certificates apart by their key.
EVP_PKEY* processKey()
{
    static const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    return key.get();
}

} // namespace

TestCertificate TestCertificate::create(const QString& folder)
{
    EVP_PKEY* key = processKey();
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("cannot create a test certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_version(cert, 2);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName", "basicConstraints"}) {
        const char* value = std::string(ext) == "subjectAltName" ? "IP:127.0.0.1,DNS:localhost" : "critical,CA:TRUE";
        X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext, value);
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    X509_sign(cert, key, EVP_sha256());
    TestCertificate result{QDir(folder).filePath(QStringLiteral("test-cert.pem")),
                           QDir(folder).filePath(QStringLiteral("test-key.pem"))};
    writePem(result.certificatePath, [cert](FILE* f) { return PEM_write_X509(f, cert); });
    writePem(result.keyPath,
             [key](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(cert);
    return result;
}

LocalHttpServer::LocalHttpServer()
    : m_server(closingEachConnection(std::make_unique<httplib::Server>()))
{
}

LocalHttpServer::LocalHttpServer(const TestCertificate& certificate)
    : m_server(closingEachConnection(std::make_unique<httplib::SSLServer>(
          certificate.certificatePath.toLocal8Bit().constData(), certificate.keyPath.toLocal8Bit().constData())))
    , m_tls(true)
{
    if (!m_server->is_valid())
        throw std::runtime_error("the test HTTPS server could not load its certificate");
}

LocalHttpServer::~LocalHttpServer() { stop(); }

void LocalHttpServer::start()
{
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the test server could not bind 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already listens; waiting for the accept loop only keeps a
    // stop() right after start() from missing it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the test server never started accepting");
        std::this_thread::yield();
    }
}

void LocalHttpServer::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        shutDownConnectionsOn(m_port);
        m_thread.join();
    }
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

void clampRangesToBody(const httplib::Request& request, size_t size)
{
    // The server hands handlers a const request it owns; its ranges are only
    // read after the handler returns.
    for (auto& [first, last] : const_cast<httplib::Request&>(request).ranges) {
        if (size > 0 && first >= 0 && (last < 0 || size_t(last) >= size))
            last = ssize_t(size) - 1;
    }
}

} // namespace korvel::test
