/*
 * Declares the list model behind the playlist overview. The workspace state owns it and hands it
 * each new page, and QML reads the rows through named roles. Two text functions are passed in, so
 * the model needs no translations or clock of its own.
 */
#pragma once

#include "features/library/domain/playlist_library_items.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The playlists of the overview's page, each with its display texts.
class PlaylistOverviewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the playlist workspace")
public:
    enum Role {
        // Qt keeps the values below Qt::UserRole for itself.
        PlaylistIdRole = Qt::UserRole + 1,
        TitleRole,
        ItemCountRole,
        DurationRole,
        UnavailableCountRole,
        UpdatedRole,
        MetadataRole,
        PrimaryThumbnailRole,
        SecondaryThumbnailRole,
    };
    // data() calls both without a check, so both must be set.
    struct Texts {
        std::function<QString(const PlaylistOverviewItem&)> metadata;
        std::function<QString(const QDateTime&)> updated;
    };

    explicit PlaylistOverviewModel(Texts texts, QObject* parent = nullptr);

    void setPlaylists(const QList<PlaylistOverviewItem>& playlists);
    const QList<PlaylistOverviewItem>& playlists() const { return m_playlists; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Texts m_texts;
    QList<PlaylistOverviewItem> m_playlists;
};

} // namespace korvel
