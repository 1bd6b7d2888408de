#pragma once

#include "core/network/backend_dtos.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class Formatters;

// A session's messages as bubbles, one row per message id. A reload changes
// only what changed: an unchanged list changes nothing, new messages at the
// end are inserted, and a bubble keeps its copied state across reloads.
class AssistantMessagesModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AssistantChatModel")
public:
    enum Role { messageIdRole = Qt::UserRole + 1, fromUserRole, contentRole, timeRole, copiedRole };

    explicit AssistantMessagesModel(std::shared_ptr<const Formatters> formatters, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void apply(const QList<ChatMessageResponse>& messages);
    void setCopied(const QString& messageId, bool copied);
    // The message's text as the backend sent it; empty for an unknown id.
    QString contentOf(const QString& messageId) const;

private:
    std::shared_ptr<const Formatters> m_formatters;
    QList<ChatMessageResponse> m_messages;
    QSet<QString> m_copied;
};

} // namespace korvel
