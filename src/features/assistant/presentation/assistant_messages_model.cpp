/*
 * Keeps the bubble rows in step with a session's messages through the narrowest model change that
 * fits: a reset, updates of single rows or an insertion at the end. Copied marks are held apart in
 * m_copied, keyed by message id, so replacing the messages does not lose them, and data joins the
 * two on each read.
 */
#include "features/assistant/presentation/assistant_messages_model.h"

#include "core/utils/format/formatters.h"

#include <algorithm>

namespace korvel {

namespace {

// The count must not exceed either list's size; apply passes the shorter one.
bool sameIds(const QList<ChatMessageResponse>& a, const QList<ChatMessageResponse>& b, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        if (a.at(i).id != b.at(i).id)
            return false;
    return true;
}

bool sameMessage(const ChatMessageResponse& a, const ChatMessageResponse& b)
{
    // Together with the id, these are the message fields the roles read. A role showing another
    // field needs it compared here, or its changes would not reach the view.
    return a.role == b.role && a.content == b.content && a.createdAt == b.createdAt;
}

} // namespace

AssistantMessagesModel::AssistantMessagesModel(std::shared_ptr<const Formatters> formatters, QObject* parent)
    : QAbstractListModel(parent)
    , m_formatters(std::move(formatters))
{
}

int AssistantMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant AssistantMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ChatMessageResponse& message = m_messages.at(index.row());
    switch (role) {
    case messageIdRole: return message.id;
    case fromUserRole: return message.role == QLatin1String("user");
    case contentRole: return message.content;
    case timeRole: return m_formatters->formatTimestampTime(message.createdAt);
    case copiedRole: return m_copied.contains(message.id);
    default: return {};
    }
}

QHash<int, QByteArray> AssistantMessagesModel::roleNames() const
{
    return {{messageIdRole, "messageId"}, {fromUserRole, "fromUser"}, {contentRole, "content"},
            {timeRole, "time"},           {copiedRole, "copied"}};
}

void AssistantMessagesModel::apply(const QList<ChatMessageResponse>& messages)
{
    const qsizetype kept = std::min(m_messages.size(), messages.size());
    // With rows a, b, c, an incoming a, b, c, d passes on to the insertion below, while a, b or a,
    // c resets the model.
    if (!sameIds(m_messages, messages, kept) || messages.size() < m_messages.size()) {
        beginResetModel();
        m_messages = messages;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < kept; ++i) {
        if (sameMessage(m_messages.at(i), messages.at(i)))
            continue;
        m_messages[i] = messages.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (messages.size() > kept) {
        // The last row is inclusive: growing from 3 to 4 messages inserts rows 3 to 3.
        beginInsertRows({}, int(kept), int(messages.size() - 1));
        m_messages.append(messages.mid(kept));
        endInsertRows();
    }
}

void AssistantMessagesModel::setCopied(const QString& messageId, bool copied)
{
    // When clearing, remove both takes the mark away and tells whether there was one, so a
    // repeated call in either direction emits nothing.
    if (copied ? !m_copied.contains(messageId) : m_copied.remove(messageId)) {
        if (copied)
            m_copied.insert(messageId);
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            if (m_messages.at(i).id == messageId)
                Q_EMIT dataChanged(index(int(i)), index(int(i)), {copiedRole});
    }
}

QString AssistantMessagesModel::contentOf(const QString& messageId) const
{
    for (const ChatMessageResponse& message : m_messages)
        if (message.id == messageId)
            return message.content;
    return {};
}

} // namespace korvel
