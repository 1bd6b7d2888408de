#pragma once

#include "features/following/domain/followed_source.h"
#include "features/following/presentation/keyed_row_model.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The feed pane's rows: the visible uploads with their selection.
class FollowingFeedModel final : public korvel::KeyedRowModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Following workspace")
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        ChannelNameRole,
        ThumbnailRole,
        // Empty without a publish time.
        PublishedRole,
        UnreadRole,
        // SubscriptionAdmissionState as a number.
        AdmissionRole,
        // Empty while the item was never handed over.
        AdmissionKeyRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    using DateText = std::function<QString(const QDateTime& time)>;
    using QAbstractListModel::index;
    explicit FollowingFeedModel(DateText dateText, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<SubscriptionDiscoveredItem> items, QSet<qint64> selected);
    const QList<SubscriptionDiscoveredItem>& items() const { return m_items; }

private:
    DateText m_dateText;
    QList<SubscriptionDiscoveredItem> m_items;
    QSet<qint64> m_selected;
};

} // namespace korvel
