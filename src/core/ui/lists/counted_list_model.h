#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A list model whose views read its length as `count`; the model tells
// countChanged whenever its rows come or go.
class CountedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;
    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();
};

} // namespace korvel
