/*
 * Offers one page of media items to QML views as a flat list, with the selection kept beside the
 * items as a set of ids. setItems and setSelected are the two ways in; both announce their changes
 * through the model signals, and data computes each role's value when a view asks for it.
 */
#include "features/library/presentation/screens/library_items_model.h"

#include "core/utils/files/file_utils.h"

#include <QLocale>

namespace korvel {

namespace {

QStringList idsOf(const QList<LibraryMediaItem>& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const LibraryMediaItem& item : items)
        ids.append(item.id);
    return ids;
}

QString kindOf(const LibraryMediaItem& item)
{
    // Images are tested first and audio second; whatever is neither counts as video.
    if (item.isImage())
        return QStringLiteral("image");
    return item.isAudio() ? QStringLiteral("audio") : QStringLiteral("video");
}

} // namespace

LibraryItemsModel::LibraryItemsModel(QObject* parent)
    : CountedListModel(parent)
{
}

void LibraryItemsModel::setItems(QList<LibraryMediaItem> items)
{
    // A reset makes views drop their delegates and current position, so it is avoided while the
    // ids and their order are unchanged. The other fields may still differ, which is why all rows
    // are announced as changed.
    if (idsOf(items) == idsOf(m_items)) {
        m_items = std::move(items);
        // An empty list has no last row, and index(-1) would be invalid.
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    Q_EMIT countChanged();
}

void LibraryItemsModel::setSelected(QSet<QString> ids)
{
    m_selected = std::move(ids);
    // Naming the role spares views from reading the others again.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {SelectedRole});
}

int LibraryItemsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant LibraryItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const LibraryMediaItem& item = m_items.at(index.row());
    switch (role) {
    case MediaIdRole:
        return item.id;
    case Qt::DisplayRole:
    case TitleRole:
        return item.displayTitle();
    case FileNameRole:
        return item.filename;
    case FolderRole:
        return item.path;
    case SizeBytesRole:
        return item.sizeBytes;
    case SizeTextRole:
        return FileUtils::formatBytes(item.sizeBytes);
    case ThumbnailRole:
        return item.thumbnail().value_or(QString());
    case AvailableRole:
        return item.isAvailable();
    case KindRole:
        return kindOf(item);
    case ModifiedRole:
        // The date follows the locale's short format, while the time is in 24 hours whatever the
        // locale.
        return QLocale().toString(item.updatedAt.toLocalTime(),
                                  QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm"));
    case SelectedRole:
        return m_selected.contains(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryItemsModel::roleNames() const
{
    // QML delegates reach the values by these names, so renaming one breaks the bindings that use
    // it.
    return {{MediaIdRole, "mediaId"},       {TitleRole, "title"},         {FileNameRole, "fileName"},
            {FolderRole, "folder"},         {SizeBytesRole, "sizeBytes"}, {AvailableRole, "available"},
            {KindRole, "kind"},             {ModifiedRole, "modified"},   {SelectedRole, "selected"},
            {SizeTextRole, "sizeText"},     {ThumbnailRole, "thumbnail"}};
}

} // namespace korvel
