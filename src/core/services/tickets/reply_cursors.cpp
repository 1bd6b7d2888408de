/*
 * Turns the cursors into one preference string and back, over a plain list searched from the
 * front. Changes go through set(), which keeps one entry per ticket, so a duplicate id in the text
 * ends with its last message.
 */
#include "core/services/tickets/reply_cursors.h"

namespace korvel {

ReplyCursors ReplyCursors::parse(const std::optional<QString>& text) {
    ReplyCursors cursors;
    if (!text)
        return cursors;
    for (const QString& entry : text->split(QLatin1Char(';'))) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Drops an entry without a colon (-1) or with an empty id (0), so an empty text gives no
        // cursors.
        if (colon <= 0)
            continue;
        // Only the first colon separates: "t1:a:b" gives ticket "t1" and message "a:b".
        cursors.set(entry.left(colon), entry.mid(colon + 1));
    }
    return cursors;
}

QString ReplyCursors::toText() const {
    QStringList entries;
    for (const auto& [ticket, message] : m_entries)
        entries.append(ticket + QLatin1Char(':') + message);
    return entries.join(QLatin1Char(';'));
}

std::optional<QString> ReplyCursors::of(const QString& ticketId) const {
    for (const auto& [ticket, message] : m_entries) {
        if (ticket == ticketId)
            return message;
    }
    return std::nullopt;
}

void ReplyCursors::set(const QString& ticketId, const QString& messageId) {
    for (auto& entry : m_entries) {
        if (entry.first == ticketId) {
            entry.second = messageId;
            return;
        }
    }
    m_entries.append({ticketId, messageId});
}

QList<QString> ReplyCursors::ticketIds() const {
    QList<QString> ids;
    for (const auto& entry : m_entries)
        ids.append(entry.first);
    return ids;
}

} // namespace korvel
