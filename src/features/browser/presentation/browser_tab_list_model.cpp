/*
 * Shows a tab list owned elsewhere to QML as a flat model, reading it through a reference, so that
 * list must outlive the model. Its owner brackets each change with the matching begin and end
 * calls.
 */
#include "features/browser/presentation/browser_tab_list_model.h"

#include "features/browser/presentation/browser_tab.h"

namespace korvel {

namespace {
constexpr int tabRole = Qt::UserRole + 1;
}

BrowserTabListModel::BrowserTabListModel(const QList<BrowserTab*>& tabs, QObject* parent)
    : QAbstractListModel(parent)
    , m_tabs(tabs) {}

int BrowserTabListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_tabs.size());
}

QVariant BrowserTabListModel::data(const QModelIndex& index, int role) const {
    if (role != tabRole || !index.isValid() || index.row() >= m_tabs.size())
        return {};
    return QVariant::fromValue(m_tabs.at(index.row()));
}

QHash<int, QByteArray> BrowserTabListModel::roleNames() const {
    return {{tabRole, QByteArrayLiteral("tab")}};
}

void BrowserTabListModel::beginAppend() {
    // Must run before the list grows: with three tabs open, the size 3 is the row the new tab will
    // take.
    beginInsertRows({}, int(m_tabs.size()), int(m_tabs.size()));
}

void BrowserTabListModel::endAppend() {
    endInsertRows();
}

void BrowserTabListModel::beginRemove(int row) {
    beginRemoveRows({}, row, row);
}

void BrowserTabListModel::endRemove() {
    endRemoveRows();
}

} // namespace korvel
