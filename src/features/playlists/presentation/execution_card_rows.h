#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The rows [first, first + count) of the dialog's card list: the cards of
// one item, live as the list's rows change.
class ExecutionCardRows final : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the execution item model")
    Q_PROPERTY(int first READ first CONSTANT)

public:
    ExecutionCardRows(QAbstractItemModel* cards, int first, int count, QObject* parent = nullptr);
    int first() const { return m_first; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_first;
    int m_count;
};

} // namespace korvel
