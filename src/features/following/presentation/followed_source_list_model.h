#pragma once

#include "features/following/presentation/followed_source_status.h"
#include "features/following/presentation/keyed_row_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The sources pane's rows, each with its status line and menu.
class FollowedSourceListModel final : public korvel::KeyedRowModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Following workspace")
public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        NameRole,
        HandleRole,
        PlatformRole,
        ThumbnailRole,
        WebpageUrlRole,
        StatusKeyRole,
        StatusArgumentsRole,
        // -1 when the status text has no plural form.
        StatusCountRole,
        ToneRole,
        IncompleteRole,
        SelectedRole,
        MenuRole,
    };
    Q_ENUM(Role)

    struct Row {
        SubscribedChannel source;
        FollowedSourceStatus status;
        bool selected = false;
    };

    using QAbstractListModel::index;
    explicit FollowedSourceListModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const Row* rowAt(int row) const;
    const Row* rowOf(qint64 sourceId) const;

private:
    QList<Row> m_rows;
};

// Only web addresses load as pictures or open in a browser.
bool isWebAddress(const QString& url);

} // namespace korvel
