#pragma once

#include "support/local_http_server.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace korvel::test {

// A stand-in for the TikTok resolver service over HTTPS on 127.0.0.1: answers
// every POST to "/api/" with the recorded answer set last, and keeps what it
// was sent.
class ResolverServer final {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QMap<QByteArray, QByteArray> headers;
    };
    struct Seen {
        QByteArray body;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
    };

    explicit ResolverServer(const QString& folder);
    ~ResolverServer();

    void answer(Answer answer);
    void answerJson(const QByteArray& body) { answer({200, body, "application/json", {}}); }
    // Requests wait until released.
    void hold();
    void release();

    QString host() const;
    QString certificatePath() const { return m_certificate.certificatePath; }
    int requestCount() const;
    QList<Seen> seen() const;

private:
    TestCertificate m_certificate;
    std::unique_ptr<LocalHttpServer> m_server;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    Answer m_answer;
    QList<Seen> m_seen;
};

// Recorded answers of the service.
namespace ResolverAnswers {
QByteArray videoPost();
// A photo post of `count` images.
QByteArray photoPost(int count);
// Members of wrong types and huge numbers around one usable video.
QByteArray hostile();
struct Failing {
    const char* name;
    int status;
    QByteArray body;
    QString message;
};
// Answers that fail a resolution, with the failure's message.
QList<Failing> failing();
} // namespace ResolverAnswers

} // namespace korvel::test
