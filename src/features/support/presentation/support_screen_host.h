#pragma once

#include "features/support/presentation/support_screen_model.h"
#include "features/support/presentation/ticket_chat_model.h"
#include "features/support/presentation/tickets_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Makes the model of each support screen and ticket page the shell builds,
// from the parts the application wired once.
class SupportScreenHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
public:
    // The parts are checked here, so a missing one fails when the application starts.
    SupportScreenHost(SupportScreenModel::Parts parts, TicketPageParts tickets, QObject* parent = nullptr);

    // Each model lives as long as `owner`, its view.
    Q_INVOKABLE korvel::SupportScreenModel* makeScreen(QObject* owner) const;
    Q_INVOKABLE korvel::TicketsListModel* makeTickets(QObject* owner) const;
    Q_INVOKABLE korvel::TicketChatModel* makeChat(const QString& ticketId, QObject* owner) const;

private:
    SupportScreenModel::Parts m_parts;
    TicketPageParts m_tickets;
};

} // namespace korvel
