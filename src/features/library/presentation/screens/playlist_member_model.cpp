/*
 * Serves playlist members to QML as a flat list, building the display texts when a role is read.
 * Members and selected ids are stored separately, so a selection outlives a change of members. New
 * members reset the whole list, while a new selection repaints a single role.
 */
#include "features/library/presentation/screens/playlist_member_model.h"

#include "features/library/presentation/playlist_library_format.h"

namespace korvel {

PlaylistMemberModel::PlaylistMemberModel(Subtitle subtitle, QObject* parent)
    : QAbstractListModel(parent)
    , m_subtitle(std::move(subtitle))
{
}

void PlaylistMemberModel::setMembers(const QList<PlaylistDetailItem>& members)
{
    // The workspace sets the members whenever its controller reports a state, even when the items
    // are the same, so this check spares the views a needless reset.
    if (members == m_members)
        return;
    beginResetModel();
    m_members = members;
    endResetModel();
}

void PlaylistMemberModel::setSelected(const QSet<QString>& selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // An empty list has no first and last row to name, so nothing is signalled.
    if (!m_members.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_members.size()) - 1), {SelectedRole});
}

int PlaylistMemberModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant PlaylistMemberModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex() has turned away rows outside the list, so at() finds one.
    const PlaylistDetailItem& member = m_members.at(index.row());
    switch (role) {
    case MediaItemIdRole:
        return member.mediaItemId;
    case NumberRole:
        // Position 0 is shown as number 1.
        return member.position + 1;
    case TitleRole:
        return PlaylistLibraryFormat::memberTitle(member);
    case SubtitleRole:
        return m_subtitle(member);
    case DurationRole:
        return PlaylistLibraryFormat::duration(member.durationSeconds.value_or(0));
    case AvailabilityRole:
        return member.availability;
    case PlayableRole:
        return member.playable();
    case ThumbnailRole:
        return member.thumbnail.value_or(QString());
    case SelectedRole:
        return m_selected.contains(member.mediaItemId);
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistMemberModel::roleNames() const
{
    return {{MediaItemIdRole, "mediaItemId"}, {NumberRole, "number"},         {TitleRole, "title"},
            {SubtitleRole, "subtitle"},       {DurationRole, "duration"},     {AvailabilityRole, "availability"},
            {PlayableRole, "playable"},       {ThumbnailRole, "thumbnail"},   {SelectedRole, "selected"}};
}

} // namespace korvel
