#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

class DownloadListModel;

// The downloads history screen's list: the manager's filtered downloads
// narrowed by the screen's own search, which lives and dies with the screen
// and never reaches the manager's search text.
class DownloadsHistorySearchModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit DownloadsHistorySearchModel(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return sourceModel(); }
    // Only the downloads list model can be narrowed; any other model shows whole.
    void setSource(QAbstractItemModel* model);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool searching() const { return !m_query.isEmpty(); }
    int count() const { return rowCount(); }

Q_SIGNALS:
    void sourceChanged();
    void textChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QPointer<DownloadListModel> m_rows;
    QString m_text;
    QString m_query;
};

} // namespace korvel
