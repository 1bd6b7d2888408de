/*
 * Reads the user's tickets from the desk and serves them as rows, with labels, colours and
 * relative times worked out when the view asks. reload lets one load run at a time: m_loading
 * marks it and m_again asks it for another round. newTicket waits for the dialog and goes through
 * reload if a ticket was made. Both coroutines check after waiting that the model still lives
 * before they touch its members.
 */
#include "features/support/presentation/tickets_list_model.h"

#include "core/config/brand_config.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/domain/support_ticket_desk.h"
#include "features/support/domain/ticket_texts.h"

namespace korvel {

TicketsListModel::TicketsListModel(TicketPageParts parts, QObject* parent)
    : QAbstractListModel(parent)
    , m_parts(std::move(parts))
{
    // Comes first because reload uses the desk, and data the clock, without a null test.
    m_parts.require();
    m_formatters = m_parts.formatters();
    reload();
}

int TicketsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_tickets.size()); }

QVariant TicketsListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TicketListResponse& ticket = m_tickets.at(index.row());
    switch (role) {
    case ticketIdRole:
        return ticket.id;
    case subjectRole:
        return ticket.subject;
    case categoryRole:
        return ticketCategoryLabel(ticket.category);
    case statusRole:
        return ticketStatusLabel(ticket.status);
    case statusColorRole:
        return ticketStatusColor(ticket.status, BrandConfig::current().brand());
    case updatedRole:
        // The clock is read on each call, so the text is relative to the moment of asking and not
        // to the moment of loading.
        return ticketUpdatedText(ticket.updatedAt, m_parts.clock->now(), *m_formatters);
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketsListModel::roleNames() const
{
    return {{ticketIdRole, "ticketId"}, {subjectRole, "subject"},         {categoryRole, "category"},
            {statusRole, "status"},     {statusColorRole, "statusColor"}, {updatedRole, "updated"}};
}

void TicketsListModel::reload()
{
    // A reload asked for while one runs starts once that one ends, so its answer is the newest.
    if (m_loading) {
        m_again = true;
        return;
    }
    m_loading = true;
    detach(load(), this);
}

QCoro::Task<> TicketsListModel::load()
{
    const Lifetime life(this);
    do {
        // Cleared before the request, so a reload asked for during the wait sets it again. Three
        // such calls still add just one round.
        m_again = false;
        // This copy keeps the desk alive through the wait, even if the model and its m_parts are
        // destroyed meanwhile.
        const std::shared_ptr<SupportTicketDesk> desk = m_parts.desk;
        auto reading = desk->tickets();
        Result<QList<TicketListResponse>> read = co_await std::move(reading);
        if (!life)
            co_return;
        beginResetModel();
        // A failed read leaves the list empty, and the rows are replaced before stateChanged tells
        // the view.
        m_tickets = read.isSuccess() ? read.dataOrThrow() : QList<TicketListResponse>();
        endResetModel();
        const State state = read.isSuccess() ? State::Ready : State::Failed;
        if (state != m_state) {
            m_state = state;
            Q_EMIT stateChanged();
        }
    } while (m_again);
    // Nothing suspends between the loop's test and this line, so no reload on the model's thread
    // can slip in between and be lost.
    m_loading = false;
}

void TicketsListModel::newTicket() { detach(createThenReload(), this); }

QCoro::Task<> TicketsListModel::createThenReload()
{
    const Lifetime life(this);
    const std::shared_ptr<SupportScreenActions> actions = m_parts.actions;
    auto showing = actions->newTicket(this, {}, {}, QStringLiteral("general"));
    const bool created = co_await std::move(showing);
    if (life && created)
        reload();
}

} // namespace korvel
