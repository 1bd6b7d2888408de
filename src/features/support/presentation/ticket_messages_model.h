#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One shown message of a ticket's chat.
struct TicketChatLine {
    QString id;
    // A centred system line rather than a bubble.
    bool system = false;
    bool mine = false;
    QString caption;
    QString text;
    // The message's link to a service incident: `text` says what it is
    // about, `caption` why it was attached.
    bool linked = false;
    // Above a message sent with a device card: the site the card is about.
    QString card;
    // A line about a crash fix that an update on offer brings: it carries the update button.
    bool update = false;
    bool operator==(const TicketChatLine&) const = default;
};

// A ticket's shown messages, keyed by id: a reload changes only the rows that changed,
// so an unchanged reload leaves the view (and its scroll position) alone.
class TicketMessagesModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TicketChatModel")
public:
    enum Role { idRole = Qt::UserRole + 1, systemRole, mineRole, captionRole, textRole, linkedRole, updateRole, cardRole };
    explicit TicketMessagesModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void apply(QList<TicketChatLine> lines);
    const QList<TicketChatLine>& lines() const { return m_lines; }

private:
    // When the rows kept are the first of `lines` in order: applies the
    // changes and appends the rest as one insert. False, changing nothing, otherwise.
    bool applyAppended(QList<TicketChatLine>& lines);

    QList<TicketChatLine> m_lines;
};

} // namespace korvel
