/*
 * Brings the shown rows in line with a freshly built list of lines, using the narrowest row
 * signals that fit the change. apply first tries applyAppended, which serves a list whose leading
 * ids match the rows held. Otherwise it removes, inserts and updates rows by id, and resets the
 * model when the kept rows come in another order. data and rowCount read the same m_lines, so a
 * change to its length sits between the matching begin and end calls.
 */
#include "features/support/presentation/ticket_messages_model.h"

#include <QSet>

namespace korvel {

int TicketMessagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant TicketMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TicketChatLine& line = m_lines.at(index.row());
    switch (role) {
    case idRole:
        return line.id;
    case systemRole:
        return line.system;
    case mineRole:
        return line.mine;
    case captionRole:
        return line.caption;
    case textRole:
        return line.text;
    case linkedRole:
        return line.linked;
    case updateRole:
        return line.update;
    case cardRole:
        return line.card;
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketMessagesModel::roleNames() const
{
    return {{idRole, "messageId"}, {systemRole, "system"}, {mineRole, "mine"}, {captionRole, "caption"}, {textRole, "text"}, {linkedRole, "linked"}, {updateRole, "update"}, {cardRole, "card"}};
}

bool TicketMessagesModel::applyAppended(QList<TicketChatLine>& lines)
{
    // A shorter list has lost a row, and this test also keeps lines.at(row) in range below.
    if (lines.size() < m_lines.size())
        return false;
    // All ids are compared before anything is moved, because after a false return apply still
    // needs `lines` whole.
    for (qsizetype row = 0; row < m_lines.size(); ++row)
        if (m_lines.at(row).id != lines.at(row).id)
            return false;
    for (qsizetype row = 0; row < m_lines.size(); ++row) {
        if (m_lines.at(row) != lines.at(row)) {
            m_lines[row] = std::move(lines[row]);
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    }
    if (lines.size() > m_lines.size()) {
        const qsizetype first = m_lines.size();
        // The last row is inclusive: with 3 rows held and 5 lines given, rows 3 to 4 are
        // announced.
        beginInsertRows({}, int(first), int(lines.size() - 1));
        for (qsizetype row = first; row < lines.size(); ++row)
            m_lines.append(std::move(lines[row]));
        endInsertRows();
    }
    return true;
}

void TicketMessagesModel::apply(QList<TicketChatLine> lines)
{
    // Mostly a reload keeps every row and may add some at the end: checked
    // row by row before any lookup by id.
    if (applyAppended(lines))
        return;
    QSet<QString> wanted;
    for (const TicketChatLine& line : lines)
        wanted.insert(line.id);
    // Rows whose message is gone leave first, from the end so the indexes hold.
    for (qsizetype row = m_lines.size() - 1; row >= 0; --row) {
        if (wanted.contains(m_lines.at(row).id))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_lines.removeAt(row);
        endRemoveRows();
    }
    QSet<QString> present;
    for (const TicketChatLine& line : m_lines)
        present.insert(line.id);
    // Rows before `row` already match `lines`. With A, C held and A, B, C wanted, B goes in at 1
    // and pushes C to 2, where the next step finds it.
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const TicketChatLine& line = lines.at(row);
        if (!present.contains(line.id)) {
            beginInsertRows({}, int(row), int(row));
            m_lines.insert(row, line);
            endInsertRows();
            continue;
        }
        if (m_lines.at(row).id != line.id) {
            // The backend reordered what it had: rare enough to draw anew.
            beginResetModel();
            // `line` refers into `lines`, so neither may be used after this move and the walk ends
            // here.
            m_lines = std::move(lines);
            endResetModel();
            return;
        }
        if (m_lines.at(row) != line) {
            m_lines[row] = line;
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    }
}

} // namespace korvel
