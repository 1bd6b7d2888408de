#pragma once

#include <QString>
#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace korvel::test {

// A self-signed certificate for 127.0.0.1 and localhost, written as PEM files.
struct TestCertificate {
    QString certificatePath;
    QString keyPath;
    // Creates the pair in `folder`.
    static TestCertificate create(const QString& folder);
};

// An HTTP or HTTPS server on 127.0.0.1 with an ephemeral port, running on its
// own thread. Register handlers on server() before start(); files served with
// set_content or mounts answer Range requests.
class LocalHttpServer {
public:
    // Plain HTTP.
    LocalHttpServer();
    // HTTPS with the given certificate.
    explicit LocalHttpServer(const TestCertificate& certificate);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *m_server; }
    void start();
    void stop();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://..."
    QString baseUrl() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;
};

// Cuts the request's byte ranges at the last byte of a `size`-byte body, as
// real servers answer a range that runs past the end. Content providers must
// call it first: the server library would otherwise promise the whole range
// and ask the provider for bytes that don't exist (yt-dlp asks for 10 MiB
// chunks of smaller bodies).
void clampRangesToBody(const httplib::Request& request, size_t size);

} // namespace korvel::test
