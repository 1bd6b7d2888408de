#pragma once

#include "support/local_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <httplib.h>
#include <mutex>

namespace korvel::test {

// The maker's support desk on 127.0.0.1 over TLS with a CA of its own: the
// device registers, new tickets are given the ids "t-1", "t-2", ... and kept,
// and while it is down every call answers 503 with an error envelope. Other
// calls answer an empty success.
class FakeSupportDesk final {
public:
    struct Received {
        QString method;
        QString path;
        QJsonObject body;
    };

    explicit FakeSupportDesk(const QString& folder)
        : m_certificate(TestCertificate::create(folder))
        , m_server(m_certificate)
    {
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); };
        m_server.server().Get("/api/v1/.*", handle);
        m_server.server().Post("/api/v1/.*", handle);
        m_server.server().Put("/api/v1/.*", handle);
        m_server.server().Delete("/api/v1/.*", handle);
        m_server.start();
    }

    // The variables that point a start of the app at the desk.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_BACKEND_ORIGIN"), m_server.baseUrl());
        environment.insert(QStringLiteral("KORVEL_BACKEND_CA"), m_certificate.certificatePath);
        return environment;
    }
    void setDown(bool down)
    {
        std::lock_guard lock(m_mutex);
        m_down = down;
    }
    // The requests whose path (after "/api/v1") is `path`.
    QList<Received> received(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        QList<Received> matching;
        for (const Received& request : m_received)
            if (request.path == path)
                matching.append(request);
        return matching;
    }

private:
    static void reply(httplib::Response& response, int status, const QJsonObject& body)
    {
        response.status = status;
        response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }
    static QJsonObject success(const QJsonValue& data)
    {
        return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    }

    void answer(const httplib::Request& request, httplib::Response& response)
    {
        const QString path = QString::fromStdString(request.path).mid(int(qstrlen("/api/v1")));
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        std::lock_guard lock(m_mutex);
        m_received.append({QString::fromStdString(request.method), path, body});
        if (m_down) {
            reply(response, 503, {{QStringLiteral("success"), false},
                                  {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("UNAVAILABLE")},
                                                                       {QStringLiteral("message"), QStringLiteral("down")}}}});
        } else if (path == QLatin1String("/devices/register")) {
            reply(response, 200, success(QJsonObject{{QStringLiteral("api_key"), QStringLiteral("desk-api-key")},
                                                     {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                                     {QStringLiteral("is_new"), true}}));
        } else if (path == QLatin1String("/config/flags") || path == QLatin1String("/config/remote")
                   || path == QLatin1String("/announcements")) {
            reply(response, 200, success(QJsonArray()));
        } else if (path == QLatin1String("/tickets") && request.method == "POST") {
            const QJsonObject ticket{{QStringLiteral("id"), QStringLiteral("t-%1").arg(++m_tickets)},
                                     {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                     {QStringLiteral("subject"), body.value(QStringLiteral("subject"))},
                                     {QStringLiteral("category"), body.value(QStringLiteral("category"))},
                                     {QStringLiteral("status"), QStringLiteral("open")}};
            reply(response, 200, success(ticket));
        } else {
            reply(response, 200, success(QJsonValue::Null));
        }
    }

    TestCertificate m_certificate;
    LocalHttpServer m_server;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    int m_tickets = 0;
    bool m_down = false;
};

} // namespace korvel::test
