#pragma once

#include "core/ui/lists/counted_list_model.h"
#include "features/library/domain/library_media.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One page of the explorer's media items. A new page with the same items
// in the same order changes their rows in place; any other is a new list.
class LibraryItemsModel final : public korvel::CountedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library screen")

public:
    enum Role {
        MediaIdRole = Qt::UserRole + 1,
        TitleRole,
        FileNameRole,
        FolderRole,
        SizeBytesRole,
        SizeTextRole,
        ThumbnailRole,
        AvailableRole,
        KindRole,
        ModifiedRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit LibraryItemsModel(QObject* parent);

    void setItems(QList<LibraryMediaItem> items);
    const QList<LibraryMediaItem>& items() const { return m_items; }
    // The selected ids that are on this page keep their mark.
    void setSelected(QSet<QString> ids);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LibraryMediaItem> m_items;
    QSet<QString> m_selected;
};

} // namespace korvel
