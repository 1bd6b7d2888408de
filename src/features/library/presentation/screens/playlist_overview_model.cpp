/*
 * Serves one page of playlists to QML as a flat list. Ids, titles and counts come straight from
 * the stored items, while the metadata and the time of the last update go through functions given
 * at construction. A changed page resets the list, and an equal one is dropped.
 */
#include "features/library/presentation/screens/playlist_overview_model.h"

#include "features/library/presentation/playlist_library_format.h"

namespace korvel {

PlaylistOverviewModel::PlaylistOverviewModel(Texts texts, QObject* parent)
    : QAbstractListModel(parent)
    , m_texts(std::move(texts))
{
}

void PlaylistOverviewModel::setPlaylists(const QList<PlaylistOverviewItem>& playlists)
{
    // Equal items are skipped, since a reset makes the views rebuild their rows.
    if (playlists == m_playlists)
        return;
    beginResetModel();
    m_playlists = playlists;
    endResetModel();
}

int PlaylistOverviewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_playlists.size());
}

QVariant PlaylistOverviewModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PlaylistOverviewItem& playlist = m_playlists.at(index.row());
    switch (role) {
    case PlaylistIdRole:
        return playlist.id;
    case TitleRole:
        return playlist.title;
    case ItemCountRole:
        return playlist.itemCount;
    case DurationRole:
        return PlaylistLibraryFormat::duration(playlist.totalDurationSeconds);
    case UnavailableCountRole:
        return playlist.unavailableCount;
    case UpdatedRole:
        // Asked for on each read and not cached, so the text can follow the time of the read.
        return m_texts.updated(playlist.updatedAt);
    case MetadataRole:
        return m_texts.metadata(playlist);
    case PrimaryThumbnailRole:
        // A playlist without a picture gives an empty string, so QML gets a string either way.
        return playlist.primaryThumbnail.value_or(QString());
    case SecondaryThumbnailRole:
        return playlist.secondaryThumbnail.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistOverviewModel::roleNames() const
{
    return {{PlaylistIdRole, "playlistId"},
            {TitleRole, "title"},
            {ItemCountRole, "itemCount"},
            {DurationRole, "duration"},
            {UnavailableCountRole, "unavailableCount"},
            {UpdatedRole, "updated"},
            {MetadataRole, "metadata"},
            {PrimaryThumbnailRole, "primaryThumbnail"},
            {SecondaryThumbnailRole, "secondaryThumbnail"}};
}

} // namespace korvel
