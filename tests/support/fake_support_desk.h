#pragma once

#include "support/local_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <httplib.h>
#include <mutex>

namespace korvel::test {

// The maker's support desk on 127.0.0.1 over TLS with a CA of its own: the
// device registers, new tickets are given the ids "t-1", "t-2", ... and kept
// with their messages (the first is the ticket's text, replies follow, and
// the team answers when `teamReplies` says so), and while it is down every
// call answers 503 with an error envelope. Answers queued for a route come
// first, one per call. With `messagesOn` the brand's messages flag is on and
// the first message to the team opens the conversation "c-1", which the
// ticket list carries too, as the maker's desk does. Other calls answer an
// empty success.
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
    // The next call of `method` on `path` gets this status with an error envelope of `code`.
    void failNext(const QString& method, const QString& path, int status, const QString& code)
    {
        std::lock_guard lock(m_mutex);
        m_queued[method + u' ' + path].append({status, envelope(code)});
    }
    void messagesOn()
    {
        std::lock_guard lock(m_mutex);
        m_messagesOn = true;
    }
    // A message from the team in the conversation, as its newest.
    void teamAnswersInConversation(const QString& content)
    {
        std::lock_guard lock(m_mutex);
        addMessage(conversationId, QStringLiteral("admin"), content);
    }
    // A message from the team on the ticket, as its newest.
    void teamReplies(const QString& ticketId, const QString& content)
    {
        std::lock_guard lock(m_mutex);
        addMessage(ticketId, QStringLiteral("admin"), content);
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
    static QJsonObject envelope(const QString& code)
    {
        return {{QStringLiteral("success"), false},
                {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), code.toLower()}}}};
    }
    // Tickets' messages a second apart, in the order they came; the
    // conversation's at the time they came, as an unread count compares them.
    QString stamp(const QString& ticketId = {}) const
    {
        if (ticketId == conversationId)
            return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        return QDateTime::currentDateTimeUtc().addSecs(m_messages).toString(Qt::ISODate);
    }
    QJsonObject addMessage(const QString& ticketId, const QString& sender, const QString& content)
    {
        QJsonObject& ticket = m_ticketsById[ticketId];
        const QJsonObject message{{QStringLiteral("id"), QStringLiteral("m-%1").arg(++m_messages)},
                                  {QStringLiteral("sender_type"), sender},
                                  {QStringLiteral("content"), content},
                                  {QStringLiteral("created_at"), stamp(ticketId)}};
        QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
        messages.append(message);
        ticket.insert(QStringLiteral("messages"), messages);
        ticket.insert(QStringLiteral("updated_at"), stamp());
        return message;
    }
    // The conversation as its route answers it: the ticket's messages by author.
    QJsonArray conversationThreads() const
    {
        if (!m_ticketsById.contains(conversationId))
            return {};
        const QJsonObject ticket = m_ticketsById.value(conversationId);
        QJsonArray messages;
        for (const QJsonValue& value : ticket.value(QStringLiteral("messages")).toArray()) {
            QJsonObject message = value.toObject();
            const QString sender = message.take(QStringLiteral("sender_type")).toString();
            message.insert(QStringLiteral("author"), sender == QLatin1String("device") ? QStringLiteral("you") : QStringLiteral("team"));
            messages.append(message);
        }
        return {QJsonObject{{QStringLiteral("id"), conversationId},
                            {QStringLiteral("created_at"), ticket.value(QStringLiteral("created_at"))},
                            {QStringLiteral("messages"), messages}}};
    }
    QJsonArray ticketList() const
    {
        QJsonArray list;
        // The newest first, as the maker's desk lists them.
        for (auto it = m_ticketOrder.crbegin(); it != m_ticketOrder.crend(); ++it) {
            QJsonObject summary = m_ticketsById.value(*it);
            summary.remove(QStringLiteral("messages"));
            list.append(summary);
        }
        return list;
    }

    void answer(const httplib::Request& request, httplib::Response& response)
    {
        const QString path = QString::fromStdString(request.path).mid(int(qstrlen("/api/v1")));
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        std::lock_guard lock(m_mutex);
        m_received.append({QString::fromStdString(request.method), path, body});
        const QString route = QString::fromStdString(request.method) + u' ' + path;
        static const QString ticketPrefix = QStringLiteral("/tickets/");
        const QString ticketId = path.startsWith(ticketPrefix) ? path.mid(ticketPrefix.size()).section(u'/', 0, 0) : QString();
        if (!m_queued.value(route).isEmpty()) {
            const auto [status, answer] = m_queued[route].takeFirst();
            reply(response, status, answer);
        } else if (m_down) {
            reply(response, 503, {{QStringLiteral("success"), false},
                                  {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("UNAVAILABLE")},
                                                                       {QStringLiteral("message"), QStringLiteral("down")}}}});
        } else if (path == QLatin1String("/devices/register")) {
            reply(response, 200, success(QJsonObject{{QStringLiteral("api_key"), QStringLiteral("desk-api-key")},
                                                     {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                                     {QStringLiteral("is_new"), true}}));
        } else if (path == QLatin1String("/config/flags") && m_messagesOn) {
            reply(response, 200, success(QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("korvel_messages_enabled")},
                                                                {QStringLiteral("enabled"), true}}}));
        } else if (path == QLatin1String("/conversation") && request.method == "GET") {
            reply(response, 200, success(QJsonObject{{QStringLiteral("threads"), conversationThreads()}}));
        } else if (path == QLatin1String("/conversation") && request.method == "DELETE") {
            m_ticketsById.remove(conversationId);
            m_ticketOrder.removeAll(conversationId);
            reply(response, 200, success(QJsonValue::Null));
        } else if (path == QLatin1String("/conversation/messages") && request.method == "POST") {
            if (!m_ticketsById.contains(conversationId)) {
                m_ticketOrder.append(conversationId);
                m_ticketsById.insert(conversationId, QJsonObject{{QStringLiteral("id"), conversationId},
                                                                 {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                                                 {QStringLiteral("subject"), QStringLiteral("Messages")},
                                                                 {QStringLiteral("category"), QStringLiteral("general")},
                                                                 {QStringLiteral("status"), QStringLiteral("open")},
                                                                 {QStringLiteral("created_at"), stamp()}});
            }
            addMessage(conversationId, QStringLiteral("device"), body.value(QStringLiteral("text")).toString());
            reply(response, 200, success(conversationThreads().first()));
        } else if (path == QLatin1String("/config/flags") || path == QLatin1String("/config/remote")
                   || path == QLatin1String("/announcements")) {
            reply(response, 200, success(QJsonArray()));
        } else if (path == QLatin1String("/tickets") && request.method == "POST") {
            const QString id = QStringLiteral("t-%1").arg(++m_tickets);
            m_ticketOrder.append(id);
            m_ticketsById.insert(id, QJsonObject{{QStringLiteral("id"), id},
                                                 {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                                 {QStringLiteral("subject"), body.value(QStringLiteral("subject"))},
                                                 {QStringLiteral("category"), body.value(QStringLiteral("category"))},
                                                 {QStringLiteral("status"), QStringLiteral("open")}});
            addMessage(id, QStringLiteral("device"), body.value(QStringLiteral("message")).toString());
            QJsonObject ticket = m_ticketsById.value(id);
            ticket.remove(QStringLiteral("messages"));
            reply(response, 200, success(ticket));
        } else if (path == QLatin1String("/tickets") && request.method == "GET") {
            reply(response, 200, success(ticketList()));
        } else if (m_ticketsById.contains(ticketId) && path == ticketPrefix + ticketId && request.method == "GET") {
            reply(response, 200, success(m_ticketsById.value(ticketId)));
        } else if (m_ticketsById.contains(ticketId) && path == ticketPrefix + ticketId + QStringLiteral("/messages")
                   && request.method == "POST") {
            reply(response, 200, success(addMessage(ticketId, QStringLiteral("device"), body.value(QStringLiteral("content")).toString())));
        } else if (!ticketId.isEmpty()) {
            reply(response, 404, envelope(QStringLiteral("NOT_FOUND")));
        } else {
            reply(response, 200, success(QJsonValue::Null));
        }
    }

    TestCertificate m_certificate;
    LocalHttpServer m_server;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    QHash<QString, QList<std::pair<int, QJsonObject>>> m_queued;
    QStringList m_ticketOrder;
    QHash<QString, QJsonObject> m_ticketsById;
    int m_tickets = 0;
    int m_messages = 0;
    bool m_down = false;
    bool m_messagesOn = false;
    static inline const QString conversationId = QStringLiteral("c-1");
};

} // namespace korvel::test
