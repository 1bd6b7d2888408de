#pragma once

#include <QAbstractListModel>
#include <QList>

namespace korvel {

class BrowserTab;

// The open tabs as rows, one role "tab". Opening or closing a tab inserts or
// removes only its own row, so the views of the other tabs stay as they are:
// a list handed to a view anew would make it rebuild every tab's page.
class BrowserTabListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BrowserTabListModel(const QList<BrowserTab*>& tabs, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Called around each change of the list this model reads.
    void beginAppend();
    void endAppend();
    void beginRemove(int row);
    void endRemove();

private:
    const QList<BrowserTab*>& m_tabs;
};

} // namespace korvel
