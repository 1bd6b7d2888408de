#pragma once

#include "features/library/domain/playlist_library_items.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

class PlaylistLibraryStore;

struct PlaylistDetailState {
    // Loaded so far, in playlist order.
    QList<PlaylistDetailItem> items;
    // Trimmed.
    QString search;
    bool hasMore = false;
    // A full load.
    bool loading = false;
    // A further page being appended.
    bool loadingMore = false;
    std::exception_ptr error;
};

// The members of one playlist, a hundred more at a time.
class PlaylistDetailController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    PlaylistDetailController(std::shared_ptr<PlaylistLibraryStore> store, QString playlistId, QObject* parent = nullptr);

    const QString& playlistId() const { return m_playlistId; }
    const PlaylistDetailState& state() const { return m_state; }

    // The first page again, with `search` or, without one, the current search.
    QCoro::Task<> reload(std::optional<QString> search = std::nullopt);
    // Ignored unless more exist and nothing loads.
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> load(bool append);
    void setState(PlaylistDetailState state);

    std::shared_ptr<PlaylistLibraryStore> m_store;
    QString m_playlistId;
    PlaylistDetailState m_state;
    // Only the latest request writes its answer.
    quint64 m_request = 0;
};

} // namespace korvel
