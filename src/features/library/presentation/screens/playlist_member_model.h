/*
 * Declares the list model behind the member rows of an open playlist. Its owner pushes in members
 * and selected ids, and QML reads them through the named roles. The subtitle comes from a function
 * passed in at construction, which keeps its wording outside the model.
 */
#pragma once

#include "features/library/domain/playlist_library_items.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The loaded members of the open playlist, each with its display texts and
// whether it is selected.
class PlaylistMemberModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the playlist workspace")
public:
    enum Role {
        MediaItemIdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        SubtitleRole,
        DurationRole,
        AvailabilityRole,
        PlayableRole,
        ThumbnailRole,
        SelectedRole,
    };
    using Subtitle = std::function<QString(const PlaylistDetailItem&)>;

    explicit PlaylistMemberModel(Subtitle subtitle, QObject* parent = nullptr);

    void setMembers(const QList<PlaylistDetailItem>& members);
    void setSelected(const QSet<QString>& selected);
    const QList<PlaylistDetailItem>& members() const { return m_members; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // data() calls it without a check, so it must not be empty.
    Subtitle m_subtitle;
    QList<PlaylistDetailItem> m_members;
    // May hold ids that are not among m_members, since setMembers() leaves it alone.
    QSet<QString> m_selected;
};

} // namespace korvel
