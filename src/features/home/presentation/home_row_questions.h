#pragma once

#include "core/providers/current_value.h"
#include "features/download_list/presentation/download_row_dialogs.h"

#include <memory>

namespace korvel {

class Clock;
class UserPlaylists;

// The home lists' row questions, asked with the option sheets' dialogs. The
// playlists are read at the press, as they stand then.
class HomeRowQuestions final : public DownloadRowQuestions {
public:
    HomeRowQuestions(std::shared_ptr<const Clock> clock, CurrentValue<UserPlaylists> playlists)
        : m_clock(std::move(clock))
        , m_playlists(std::move(playlists)) {}

    QCoro::Task<std::optional<QString>> askNote(View view, QString initial) override;
    QCoro::Task<std::optional<UserPlaylistAddition>> askPlaylist(View view, QList<qint64> ids) override;
    QCoro::Task<std::optional<ScheduleChoice>> askSchedule(View view) override;

private:
    std::shared_ptr<const Clock> m_clock;
    CurrentValue<UserPlaylists> m_playlists;
};

} // namespace korvel
