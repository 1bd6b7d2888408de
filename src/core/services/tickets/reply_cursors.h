#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// The newest staff reply seen on each ticket, in the order the tickets were
// first recorded: ticket id and message id (empty before any reply).
class ReplyCursors final {
public:
    static inline const QString kPreferenceKey = QStringLiteral("ticket_poll_last_reply_ids");

    // "id:message" entries joined by ";"; an entry without a ticket id is skipped.
    static ReplyCursors parse(const std::optional<QString>& text);
    QString toText() const;

    std::optional<QString> of(const QString& ticketId) const;
    bool contains(const QString& ticketId) const { return of(ticketId).has_value(); }
    void set(const QString& ticketId, const QString& messageId);
    QList<QString> ticketIds() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<std::pair<QString, QString>> m_entries;
};

} // namespace korvel
