#pragma once

#include "core/network/backend_dtos.h"
#include "features/support/presentation/ticket_pages.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The user's tickets as the tickets page shows them. The first load shows
// its placeholder; a later reload keeps the rows until its answer replaces them.
class TicketsListModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SupportScreenHost")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)
    enum Role { ticketIdRole = Qt::UserRole + 1, subjectRole, categoryRole, statusRole, statusColorRole, updatedRole };

    // Loads at once.
    explicit TicketsListModel(TicketPageParts parts, QObject* parent = nullptr);

    State state() const { return m_state; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void reload();
    // The new-ticket dialog; the list reloads once a ticket was made.
    Q_INVOKABLE void newTicket();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> createThenReload();

    TicketPageParts m_parts;
    std::shared_ptr<const Formatters> m_formatters;
    QList<TicketListResponse> m_tickets;
    State m_state = State::Loading;
    bool m_loading = false;
    bool m_again = false;
};

} // namespace korvel
