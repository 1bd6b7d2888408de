/*
 * Builds a new model on each call from parts checked and stored at construction, and makes it a
 * child of the view that asked.
 */
#include "features/support/presentation/support_screen_host.h"

#include <QQmlEngine>

namespace korvel {

namespace {

template <class Model> Model* ownedByCpp(Model* model)
{
    // QML may garbage-collect a parentless object that an invokable returns; explicit C++
    // ownership leaves deletion to the parent in each case.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

} // namespace

SupportScreenHost::SupportScreenHost(SupportScreenModel::Parts parts, TicketPageParts tickets, QObject* parent)
    : QObject(parent)
    // Fails now, naming the part, rather than on the first visit.
    , m_parts(SupportScreenModel::requireParts(parts))
    , m_tickets(std::move(tickets))
{
    m_tickets.require();
}

SupportScreenModel* SupportScreenHost::makeScreen(QObject* owner) const
{
    return ownedByCpp(new SupportScreenModel(m_parts, owner));
}

TicketsListModel* SupportScreenHost::makeTickets(QObject* owner) const
{
    return ownedByCpp(new TicketsListModel(m_tickets, owner));
}

TicketChatModel* SupportScreenHost::makeChat(const QString& ticketId, QObject* owner) const
{
    return ownedByCpp(new TicketChatModel(m_tickets, ticketId, owner));
}

} // namespace korvel
