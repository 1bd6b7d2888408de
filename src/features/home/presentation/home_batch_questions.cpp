#include "features/home/presentation/home_batch_questions.h"

#include "core/utils/required_port.h"
#include "features/command_bar/presentation/rename_pattern_dialog.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/option_sheets/presentation/add_to_playlist_dialog.h"

namespace korvel {

HomeBatchQuestions::HomeBatchQuestions(std::shared_ptr<const UserPlaylistsSource> playlists)
    : m_playlists(requiredPort(std::move(playlists), "HomeBatchQuestions", "UserPlaylistsSource")) {}

QCoro::Task<std::optional<QString>> HomeBatchQuestions::askPattern(QPointer<QObject> view) {
    return askRenamePattern(std::move(view));
}

QCoro::Task<std::optional<UserPlaylistAddition>> HomeBatchQuestions::addToPlaylist(QPointer<QObject> view,
                                                                                   QList<qint64> ids) {
    return AddToPlaylistDialog::show(std::move(view), m_playlists->userPlaylists(), std::move(ids));
}

} // namespace korvel
