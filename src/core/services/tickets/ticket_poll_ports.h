#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// The system notification of a new reply of the support staff.
class TicketReplyAlerts {
public:
    virtual ~TicketReplyAlerts() = default;

    // Whether the user lets the application show system notifications.
    virtual bool enabled() const = 0;
    // Shows the notification under the identifier, replacing an earlier one
    // of it; a click opens the messages panel.
    virtual QCoro::Task<> show(QString identifier, QString title, QString body) = 0;
};

// The user's support conversation, as the support screens hold it.
class TicketConversation {
public:
    virtual ~TicketConversation() = default;

    virtual bool hasConversation() const = 0;
    // Refreshes the conversation threads after new replies.
    virtual void refresh() = 0;
};

// The texts of "messages.notifyTitle" and "messages.notifyBody".
class TicketPollTexts {
public:
    virtual ~TicketPollTexts() = default;

    virtual QString text(const QString& key) const = 0;
};

} // namespace korvel
