/*
 * Serves a copied list of downloads to QML as flat rows, which setItems replaces whole and data
 * and idAt look up by row number.
 */
#include "features/download_detail/presentation/panel_queue_list.h"

#include "features/download_detail/domain/panel_tabs.h"

namespace korvel {

PanelQueueList::PanelQueueList(qint64 shownId, QObject* parent)
    : QAbstractListModel(parent)
    , m_shownId(shownId) {}

void PanelQueueList::setItems(const QList<DownloadEntity>& items) {
    // An equal list stops here, since a reset makes attached views discard and rebuild their rows.
    if (items == m_items)
        return;
    beginResetModel();
    m_items = items;
    endResetModel();
}

std::optional<qint64> PanelQueueList::idAt(int row) const {
    // With three items, rows -1 and 3 both give nullopt.
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items[row].id;
}

// A valid parent is a row, and rows of a flat list have no children.
int PanelQueueList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant PanelQueueList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const DownloadEntity& item = m_items[index.row()];
    switch (role) {
    case TitleRole: {
        // A missing title and an empty one both fall back to the file name.
        const QString title = item.title.value_or(QString());
        return title.isEmpty() ? item.filenameWithoutExtension() : title;
    }
    case MetaRole: return queueItemMeta(item);
    case ThumbnailRole: return item.preferredThumbnail().value_or(QString()).trimmed();
    case FallbackThumbnailRole: return item.thumbnail.value_or(QString());
    // Matched by id, so a download queued twice is current on both rows.
    case CurrentRole: return item.id == m_shownId;
    case DownloadIdRole: return item.id;
    default: return {};
    }
}

QHash<int, QByteArray> PanelQueueList::roleNames() const {
    return {{TitleRole, "title"},
            {MetaRole, "meta"},
            {ThumbnailRole, "thumbnail"},
            {FallbackThumbnailRole, "fallbackThumbnail"},
            {CurrentRole, "current"},
            {DownloadIdRole, "downloadId"}};
}

} // namespace korvel
