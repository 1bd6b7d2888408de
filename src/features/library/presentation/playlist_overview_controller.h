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

struct PlaylistOverviewState {
    QList<PlaylistOverviewItem> items;
    int page = 0;
    bool hasNext = false;
    // Trimmed.
    QString search;
    bool loading = false;
    std::exception_ptr error;
};

// The user playlists a page of 50 at a time, most recently updated first,
// paged by keyset: each page starts after the last playlist of the page
// before, as it was when that page was first reached.
class PlaylistOverviewController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit PlaylistOverviewController(std::shared_ptr<PlaylistLibraryStore> store, QObject* parent = nullptr);

    const PlaylistOverviewState& state() const { return m_state; }

    // Page 0 again, with `search` or, without one, the current search.
    QCoro::Task<> loadFirst(std::optional<QString> search = std::nullopt);
    // Ignored while a page loads, and at the ends.
    QCoro::Task<> next();
    QCoro::Task<> previous();
    QCoro::Task<> refresh();
    QCoro::Task<> setSearch(QString text);

Q_SIGNALS:
    void stateChanged();

private:
    struct Cursor {
        QString playlistId;
        QDateTime updatedAt;
    };
    QCoro::Task<> loadPage(int index, QString search);
    void setState(PlaylistOverviewState state);

    std::shared_ptr<PlaylistLibraryStore> m_store;
    PlaylistOverviewState m_state;
    // Entry i is where page i starts; entry 0, the start, is empty.
    QList<std::optional<Cursor>> m_cursors{std::nullopt};
    // Only the latest request writes its answer: an older one that ends
    // later would show a listing the person has already left.
    quint64 m_request = 0;
};

} // namespace korvel
