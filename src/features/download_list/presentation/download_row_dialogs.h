#pragma once

#include "features/download_list/presentation/download_commands.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

struct UserPlaylistAddition;
struct ScheduleChoice;

// The row actions that ask something first: a download's note and the
// playlist it goes into. Each asks through the dialog it is given, stores
// the answer and tells the outcome while the asking view is still there.
struct DownloadRowDialogs {
    using View = QPointer<QObject>;
    // The note editor: the text as typed, or none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(View view, QString initial)> askNote;
    // The add-to-playlist question: what was added, or none when dismissed.
    std::function<QCoro::Task<std::optional<UserPlaylistAddition>>(View view, QList<qint64> ids)> askPlaylist;
    // The schedule question: the start and repeat, or none when dismissed.
    std::function<QCoro::Task<std::optional<ScheduleChoice>>(View view)> askSchedule;
    std::shared_ptr<DownloadCommands> commands;

    bool offersNote() const { return bool(askNote) && bool(commands); }
    bool offersPlaylist() const { return bool(askPlaylist) && bool(commands); }

    // A failed save offers to open the editor again on the rejected text.
    static QCoro::Task<> editNote(DownloadRowDialogs dialogs, View view, qint64 id, QString initial);
    static QCoro::Task<> addToPlaylist(DownloadRowDialogs dialogs, View view, qint64 id);
    static QCoro::Task<> schedule(DownloadRowDialogs dialogs, View view, qint64 id);
};

// The toast text of downloads put into a playlist.
QString playlistAdditionText(const UserPlaylistAddition& added);

} // namespace korvel
