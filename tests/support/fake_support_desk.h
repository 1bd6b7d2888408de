/*
 * Runs an HTTPS server inside the test process, where one routing function records each request,
 * picks the answer and updates tickets and sessions in memory. The test uses the same object from
 * its own thread to script failures and team messages and to read what arrived. One mutex guards
 * the state both sides touch: public methods and the routing function take it, and the private
 * helpers that use the state rely on their caller holding it. Tickets and the conversation share
 * one map and the code that adds messages, while sessions have their own.
 */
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
#include <condition_variable>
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
//
// Assistant sessions "s-1", "s-2", ... answer each message with a canned
// markdown answer; answers can be held back, sessions listed with the
// `updated_at` a test gives, and an escalation makes a ticket as POST
// /tickets does and marks the session "escalated" (its answer naming no
// ticket when told so).
class FakeSupportDesk final {
public:
    struct Received {
        QString method;
        // Without the leading "/api/v1", and without a query string.
        QString path;
        // Empty when the request carried no JSON object.
        QJsonObject body;
    };

    explicit FakeSupportDesk(const QString& folder)
        : m_certificate(TestCertificate::create(folder))
        , m_server(m_certificate)
    {
        // The handlers keep a pointer to this desk and run on the server's threads, so the desk
        // must stay where it was built while the server runs.
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); };
        m_server.server().Get("/api/v1/.*", handle);
        m_server.server().Post("/api/v1/.*", handle);
        m_server.server().Put("/api/v1/.*", handle);
        m_server.server().Delete("/api/v1/.*", handle);
        // Comes last, when the routes are registered and every member is constructed, because a
        // request may arrive as soon as the server listens.
        m_server.start();
    }

    // The variables that point a start of the app at the desk.
    QProcessEnvironment environment() const
    {
        // Starts empty and does not take over the system's variables; a caller that needs those
        // too has to merge them.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_BACKEND_ORIGIN"), m_server.baseUrl());
        environment.insert(QStringLiteral("KORVEL_BACKEND_CA"), m_certificate.certificatePath);
        return environment;
    }
    void setDown(bool down)
    {
        std::lock_guard lock(m_mutex);
        // Requests are still recorded while the desk is down, and queued answers still come first.
        m_down = down;
    }
    // The next call of `method` on `path` gets this status with an error envelope of `code`.
    void failNext(const QString& method, const QString& path, int status, const QString& code)
    {
        std::lock_guard lock(m_mutex);
        // Calls add up: two failures for "POST /tickets" are used in the order they were queued,
        // and the third request is answered as usual.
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
        // Meant for a conversation the device has already opened, since only its first message
        // puts the conversation in the ticket list.
        addMessage(conversationId, QStringLiteral("admin"), content);
    }
    // A message from the team on the ticket, as its newest.
    void teamReplies(const QString& ticketId, const QString& content)
    {
        std::lock_guard lock(m_mutex);
        // The id has to be one the desk gave out, because adding a message does not enter a ticket
        // in the list.
        addMessage(ticketId, QStringLiteral("admin"), content);
    }
    // The assistant's answer to every message from now on.
    void setAnswer(const QString& markdown)
    {
        std::lock_guard lock(m_mutex);
        m_answer = markdown;
    }
    // While held, a message to a session waits for its answer.
    void holdAnswers(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = held;
        }
        // Sent after the lock is released, so a woken handler can take it at once. All are woken
        // because several messages may be waiting.
        m_released.notify_all();
    }
    // A session as the desk lists it, with its `updated_at`.
    void addSession(const QString& id, const QString& title, const QString& status, const QString& updatedAt)
    {
        std::lock_guard lock(m_mutex);
        // Does not move the counter behind "s-1", "s-2", ..., so choose an id that the desk will
        // not give to a new session.
        insertSession(id, title, status, updatedAt);
    }
    // An escalation's answer names no ticket while set.
    void answerEscalationsWithoutTicket(bool without)
    {
        std::lock_guard lock(m_mutex);
        m_noTicketId = without;
    }
    // The requests whose path (after "/api/v1") is `path`.
    QList<Received> received(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        // The method is not compared: for "/tickets" both listings and new tickets come back, in
        // the order they arrived.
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
        // The message is the code in lower case, so "NOT_FOUND" carries the text "not_found".
        return {{QStringLiteral("success"), false},
                {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), code.toLower()}}}};
    }
    // Tickets' messages a second apart, in the order they came; the
    // conversation's at the time they came, as an unread count compares them.
    QString stamp(const QString& ticketId = {}) const
    {
        if (ticketId == conversationId)
            return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The running message number is added as seconds, so messages made within the same second
        // still sort: the third is dated 3 seconds ahead of the clock, the fourth 4.
        return QDateTime::currentDateTimeUtc().addSecs(m_messages).toString(Qt::ISODate);
    }
    QJsonObject addMessage(const QString& ticketId, const QString& sender, const QString& content)
    {
        // The reference stays valid to the end because nothing below inserts into the hash.
        QJsonObject& ticket = m_ticketsById[ticketId];
        // The id comes first in the list and raises the counter before stamp() reads it, so "m-3"
        // goes with an offset of 3 seconds.
        const QJsonObject message{{QStringLiteral("id"), QStringLiteral("m-%1").arg(++m_messages)},
                                  {QStringLiteral("sender_type"), sender},
                                  {QStringLiteral("content"), content},
                                  {QStringLiteral("created_at"), stamp(ticketId)}};
        // A QJsonArray taken from an object is a copy, so the longer array has to be put back.
        QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
        messages.append(message);
        ticket.insert(QStringLiteral("messages"), messages);
        // Called without an id, so the conversation gets the shifted time here as well, unlike its
        // messages.
        ticket.insert(QStringLiteral("updated_at"), stamp());
        return message;
    }
    void insertSession(const QString& id, const QString& title, const QString& status, const QString& updatedAt)
    {
        // The session added last is listed first, whatever its `updated_at` says; the listing does
        // not sort.
        m_sessionOrder.prepend(id);
        m_sessionsById.insert(id, QJsonObject{{QStringLiteral("id"), id},
                                              {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                              {QStringLiteral("title"), title},
                                              {QStringLiteral("status"), status},
                                              {QStringLiteral("created_at"), updatedAt},
                                              {QStringLiteral("updated_at"), updatedAt},
                                              {QStringLiteral("messages"), QJsonArray()}});
    }
    QJsonObject sessionMessage(const QString& role, const QString& content)
    {
        // Uses the same counter as ticket messages: after "m-1" the next session message is
        // "am-2".
        return {{QStringLiteral("id"), QStringLiteral("am-%1").arg(++m_messages)},
                {QStringLiteral("role"), role},
                {QStringLiteral("content"), content},
                {QStringLiteral("created_at"), stamp()}};
    }
    // The user's message and the canned answer, added to the session.
    QJsonObject converse(const QString& sessionId, const QString& content)
    {
        QJsonObject& session = m_sessionsById[sessionId];
        QJsonArray messages = session.value(QStringLiteral("messages")).toArray();
        // Built before the answer, so the question has the lower number and the earlier time.
        const QJsonObject asked = sessionMessage(QStringLiteral("user"), content);
        const QJsonObject answered = sessionMessage(QStringLiteral("assistant"), m_answer);
        messages.append(asked);
        messages.append(answered);
        session.insert(QStringLiteral("messages"), messages);
        session.insert(QStringLiteral("updated_at"), stamp());
        return {{QStringLiteral("user_message"), asked}, {QStringLiteral("assistant_message"), answered}};
    }
    QJsonArray sessionList() const
    {
        QJsonArray list;
        for (const QString& id : m_sessionOrder) {
            QJsonObject summary = m_sessionsById.value(id);
            // Taken off a copy, so the stored session keeps its messages for the route that
            // answers a single one.
            summary.remove(QStringLiteral("messages"));
            list.append(summary);
        }
        return list;
    }
    QString createTicket(const QJsonObject& body)
    {
        const QString id = QStringLiteral("t-%1").arg(++m_tickets);
        m_ticketOrder.append(id);
        // Must be in the map before the message is added, which then fills in `messages` and
        // `updated_at` on this record.
        m_ticketsById.insert(id, QJsonObject{{QStringLiteral("id"), id},
                                             {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                             {QStringLiteral("subject"), body.value(QStringLiteral("subject"))},
                                             {QStringLiteral("category"), body.value(QStringLiteral("category"))},
                                             {QStringLiteral("status"), QStringLiteral("open")}});
        addMessage(id, QStringLiteral("device"), body.value(QStringLiteral("message")).toString());
        return id;
    }
    // The assistant's routes; false for any other path.
    bool answerSession(const httplib::Request& request, const QString& path, const QJsonObject& body,
                       std::unique_lock<std::mutex>& lock, httplib::Response& response)
    {
        // For "/assistant/sessions/s-1/messages" the rest is "/s-1/messages", which gives the id
        // "s-1" and the action "messages". For the bare prefix all three are empty.
        static const QString prefix = QStringLiteral("/assistant/sessions");
        if (!path.startsWith(prefix))
            return false;
        const QString rest = path.mid(prefix.size());
        const QString id = rest.section(u'/', 1, 1);
        const QString action = rest.section(u'/', 2);
        const bool post = request.method == "POST";
        const QString message = body.value(QStringLiteral("message")).toString();
        if (rest.isEmpty() && post) {
            // The first message opens the session and is answered straight away, even while
            // answers are held.
            const QString created = QStringLiteral("s-%1").arg(++m_sessions);
            // The title is the first 40 characters of the message, or all of it when shorter.
            insertSession(created, message.left(40), QStringLiteral("active"), stamp());
            converse(created, message);
            reply(response, 200, success(m_sessionsById.value(created)));
        } else if (rest.isEmpty()) {
            reply(response, 200, success(sessionList()));
        } else if (!m_sessionsById.contains(id)) {
            reply(response, 404, envelope(QStringLiteral("NOT_FOUND")));
        } else if (action.isEmpty()) {
            reply(response, 200, success(m_sessionsById.value(id)));
        } else if (action == QLatin1String("messages") && post) {
            // Waiting gives up the mutex, so the test can still read requests, release the answer
            // or use other routes. Nothing is added to the session until then, so a listing made
            // meanwhile shows it without the new message.
            m_released.wait(lock, [this] { return !m_held; });
            reply(response, 200, success(converse(id, message)));
        } else if (action == QLatin1String("escalate") && post) {
            // Goes through the same path as a posted ticket, so it takes the next "t-" number and
            // appears in the ticket list.
            const QString ticket = createTicket({{QStringLiteral("subject"), body.value(QStringLiteral("subject"))},
                                                 {QStringLiteral("category"), QStringLiteral("technical")},
                                                 {QStringLiteral("message"), QStringLiteral("From the assistant")}});
            // Set before the reply is built, so the session in the answer already has the new
            // status.
            m_sessionsById[id].insert(QStringLiteral("status"), QStringLiteral("escalated"));
            // With the id withheld `ticket_id` is null, but the ticket exists and can be found in
            // the list.
            reply(response, 200, success(QJsonObject{{QStringLiteral("session"), m_sessionsById.value(id)},
                                                     {QStringLiteral("ticket_id"), m_noTicketId ? QJsonValue() : QJsonValue(ticket)}}));
        } else {
            reply(response, 404, envelope(QStringLiteral("NOT_FOUND")));
        }
        // Also true after a 404, so the caller does not try its remaining routes and write a
        // second answer.
        return true;
    }
    // The conversation as its route answers it: the ticket's messages by author.
    QJsonArray conversationThreads() const
    {
        // Before the first message and after a deletion there are no threads, not one empty
        // thread.
        if (!m_ticketsById.contains(conversationId))
            return {};
        const QJsonObject ticket = m_ticketsById.value(conversationId);
        QJsonArray messages;
        for (const QJsonValue& value : ticket.value(QStringLiteral("messages")).toArray()) {
            // A copy, so the stored message keeps its `sender_type` while the answer carries
            // `author` in its place: "device" becomes "you" and anything else "team".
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
        // Follows the order of creation, not the last update: "t-1" stays below "t-2" even after a
        // new reply.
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
        // Drops the 7 characters of the prefix, so "/api/v1/tickets/t-1" becomes "/tickets/t-1".
        const QString path = QString::fromStdString(request.path).mid(int(qstrlen("/api/v1")));
        // A missing or unreadable body becomes an empty object, and fields read from it are then
        // empty strings.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        std::unique_lock lock(m_mutex);
        // Recorded before an answer is chosen, so failed, refused and held requests are all
        // visible to the test.
        m_received.append({QString::fromStdString(request.method), path, body});
        const QString route = QString::fromStdString(request.method) + u' ' + path;
        static const QString ticketPrefix = QStringLiteral("/tickets/");
        // Takes "t-1" out of both "/tickets/t-1" and "/tickets/t-1/messages"; empty for paths
        // outside tickets.
        const QString ticketId = path.startsWith(ticketPrefix) ? path.mid(ticketPrefix.size()).section(u'/', 0, 0) : QString();
        // Looked up with value(), which adds no entry for routes without a queue. Standing before
        // the outage check, a queued answer is used even while the desk is down.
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
            // This branch has to stand before the one that answers the flags with an empty list,
            // which serves the same path while messages are off.
            reply(response, 200, success(QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("korvel_messages_enabled")},
                                                                {QStringLiteral("enabled"), true}}}));
        } else if (path == QLatin1String("/conversation") && request.method == "GET") {
            reply(response, 200, success(QJsonObject{{QStringLiteral("threads"), conversationThreads()}}));
        } else if (path == QLatin1String("/conversation") && request.method == "DELETE") {
            // Leaves the map and the order together, so the list has no id without a record. The
            // next message opens "c-1" anew, with no old messages.
            m_ticketsById.remove(conversationId);
            m_ticketOrder.removeAll(conversationId);
            reply(response, 200, success(QJsonValue::Null));
        } else if (path == QLatin1String("/conversation/messages") && request.method == "POST") {
            if (!m_ticketsById.contains(conversationId)) {
                // Entered like a ticket, which is how the conversation comes to be in the ticket
                // list.
                m_ticketOrder.append(conversationId);
                m_ticketsById.insert(conversationId, QJsonObject{{QStringLiteral("id"), conversationId},
                                                                 {QStringLiteral("device_id"), QStringLiteral("desk-device")},
                                                                 {QStringLiteral("subject"), QStringLiteral("Messages")},
                                                                 {QStringLiteral("category"), QStringLiteral("general")},
                                                                 {QStringLiteral("status"), QStringLiteral("open")},
                                                                 {QStringLiteral("created_at"), stamp()}});
            }
            addMessage(conversationId, QStringLiteral("device"), body.value(QStringLiteral("text")).toString());
            // There is a thread to take, because the conversation was opened above if it did not
            // exist.
            reply(response, 200, success(conversationThreads().first()));
        } else if (path == QLatin1String("/config/flags") || path == QLatin1String("/config/remote")
                   || path == QLatin1String("/announcements")) {
            reply(response, 200, success(QJsonArray()));
        } else if (answerSession(request, path, body, lock, response)) {
            // Answered above.
        } else if (path == QLatin1String("/tickets") && request.method == "POST") {
            const QString id = createTicket(body);
            QJsonObject ticket = m_ticketsById.value(id);
            // Only the answer goes without messages; the stored ticket keeps its text.
            ticket.remove(QStringLiteral("messages"));
            reply(response, 200, success(ticket));
        } else if (path == QLatin1String("/tickets") && request.method == "GET") {
            reply(response, 200, success(ticketList()));
        } else if (m_ticketsById.contains(ticketId) && path == ticketPrefix + ticketId && request.method == "GET") {
            reply(response, 200, success(m_ticketsById.value(ticketId)));
        } else if (m_ticketsById.contains(ticketId) && path == ticketPrefix + ticketId + QStringLiteral("/messages")
                   && request.method == "POST") {
            // Answers with the new message alone, not the whole ticket.
            reply(response, 200, success(addMessage(ticketId, QStringLiteral("device"), body.value(QStringLiteral("content")).toString())));
        } else if (!ticketId.isEmpty()) {
            // Reached for unknown ids, and for a known ticket asked with a method or sub-path that
            // has no branch above.
            reply(response, 404, envelope(QStringLiteral("NOT_FOUND")));
        } else {
            reply(response, 200, success(QJsonValue::Null));
        }
    }

    // Declared before the server, which is constructed from it.
    TestCertificate m_certificate;
    LocalHttpServer m_server;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    // Keyed by method and path with a space between, such as "GET /tickets"; each entry is a
    // status and a body, used from the front.
    QHash<QString, QList<std::pair<int, QJsonObject>>> m_queued;
    // A QHash has no order of its own, so the ids are kept here in the order they were created.
    QStringList m_ticketOrder;
    QHash<QString, QJsonObject> m_ticketsById;
    // Waited on with the mutex above, until `m_held` is false.
    std::condition_variable m_released;
    QStringList m_sessionOrder;
    QHash<QString, QJsonObject> m_sessionsById;
    QString m_answer = QStringLiteral("Use **Best** quality and `--format`, then *check* the file.");
    int m_sessions = 0;
    bool m_held = false;
    bool m_noTicketId = false;
    int m_tickets = 0;
    // Counts the messages of tickets, conversation and sessions together, and sets how far stamp()
    // moves the time. It never goes back, so message numbers are not used twice.
    int m_messages = 0;
    bool m_down = false;
    bool m_messagesOn = false;
    // Serves as the key in the ticket map and as the thread's id in answers.
    static inline const QString conversationId = QStringLiteral("c-1");
};

} // namespace korvel::test
