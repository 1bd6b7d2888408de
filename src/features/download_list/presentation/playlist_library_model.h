#pragma once

#include "core/ui/lists/counted_list_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/playlist_library_card_values.h"
#include "features/downloads/domain/state/playlist_library.h"

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

// The playlist tab's cards: one per source playlist, user playlist or batch
// group, with its cover, counts and status; opening is the host's, playing
// queues the group's finished video and audio files.
class PlaylistLibraryModel final : public korvel::CountedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the library")
    Q_PROPERTY(bool opens READ opens CONSTANT)

public:
    enum Role {
        // The row's PlaylistLibraryCardValues.
        CardRole = Qt::UserRole + 1,
    };

    struct Deps {
        std::shared_ptr<DownloadOpener> opener;
        // Opens a group in the manager by its key; none leaves cards inert.
        std::function<void(const QString& key)> open;
        // Writes a date in the current locale.
        std::function<QString(const QDateTime&)> formatDate;
    };

    explicit PlaylistLibraryModel(Deps deps, QObject* parent = nullptr);

    void setItems(QList<PlaylistLibraryItem> items);
    const QList<PlaylistLibraryItem>& items() const { return m_items; }
    bool opens() const { return bool(m_deps.open); }

    // 1 for a list below 760 px, else 2 or, from 1180 px, 3 columns.
    Q_INVOKABLE int columns(double width) const;
    Q_INVOKABLE double cellHeight(double textScale) const;
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void play(int row, QObject* view);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    PlaylistLibraryCardValues cardAt(const PlaylistLibraryItem& item) const;

    Deps m_deps;
    QList<PlaylistLibraryItem> m_items;
};

} // namespace korvel
