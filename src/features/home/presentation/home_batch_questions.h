#pragma once

#include "features/home/presentation/home_batch_actions.h"

#include <memory>

namespace korvel {

class UserPlaylistsSource;

// The batch bar's questions as dialogs over the view that asked: the rename
// pattern, and the playlist picker over the user playlists of that moment.
class HomeBatchQuestions final : public BatchBarQuestions {
public:
    explicit HomeBatchQuestions(std::shared_ptr<const UserPlaylistsSource> playlists);

    QCoro::Task<std::optional<QString>> askPattern(QPointer<QObject> view) override;
    QCoro::Task<std::optional<UserPlaylistAddition>> addToPlaylist(QPointer<QObject> view,
                                                                   QList<qint64> ids) override;

private:
    std::shared_ptr<const UserPlaylistsSource> m_playlists;
};

} // namespace korvel
