#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The play queue as the queue tab lists it; the panel's own download is the
// current line, whatever the queue's current index says.
class PanelQueueList final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kept by the panel's tabs")
public:
    enum Role { TitleRole = Qt::UserRole + 1, MetaRole, ThumbnailRole, FallbackThumbnailRole, CurrentRole, DownloadIdRole };

    PanelQueueList(qint64 shownId, QObject* parent = nullptr);

    void setItems(const QList<DownloadEntity>& items);
    std::optional<qint64> idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qint64 m_shownId;
    QList<DownloadEntity> m_items;
};

} // namespace korvel
