#pragma once

#include "core/network/backend_dtos.h"
#include "core/platform/timer_source.h"
#include "features/support/presentation/ticket_messages_model.h"
#include "features/support/presentation/ticket_pages.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// One ticket's conversation: its heading, its messages reloaded every 3 s
// while the page lives, and the reply being written. A reply the backend
// refused stays in the field.
class TicketChatModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SupportScreenHost")
    Q_PROPERTY(State state READ state NOTIFY ticketChanged)
    Q_PROPERTY(bool reloadFailed READ reloadFailed NOTIFY ticketChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY ticketChanged)
    Q_PROPERTY(QString category READ category NOTIFY ticketChanged)
    Q_PROPERTY(QString status READ status NOTIFY ticketChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY ticketChanged)
    Q_PROPERTY(korvel::TicketMessagesModel* messages READ messages CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
public:
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)
    static constexpr Microseconds reloadInterval = std::chrono::seconds(3);

    // Loads at once and then every 3 s.
    TicketChatModel(TicketPageParts parts, QString ticketId, QObject* parent = nullptr);

    State state() const { return m_state; }
    bool reloadFailed() const { return m_reloadFailed; }
    QString subject() const;
    QString category() const;
    QString status() const;
    QColor statusColor() const;
    TicketMessagesModel* messages() const { return m_messages; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& draft);
    bool sending() const { return m_sending; }

    Q_INVOKABLE void reload();
    // Sends the trimmed draft; blank text sends nothing.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void ticketChanged();
    void draftChanged();
    void sendingChanged();
    // The reply is stored: the view scrolls to it.
    void replySent();
    // The reply was refused: the view gives the field its focus back.
    void replyFailed();

private:
    QCoro::Task<> load(bool quiet);
    QCoro::Task<> sendReply(QString taken, QString content);
    void showMessages();
    void setSending(bool sending);

    TicketPageParts m_parts;
    QString m_ticketId;
    std::shared_ptr<const Formatters> m_formatters;
    std::optional<TicketResponse> m_ticket;
    // Replies the backend returned, shown until a reload brings them.
    QList<MessageResponse> m_sent;
    TicketMessagesModel* m_messages = nullptr;
    std::unique_ptr<TimerSource::Handle> m_timer;
    State m_state = State::Loading;
    bool m_reloadFailed = false;
    bool m_loading = false;
    bool m_again = false;
    bool m_sending = false;
    QString m_draft;
};

} // namespace korvel
