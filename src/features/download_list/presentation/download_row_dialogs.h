#pragma once

#include "features/download_list/presentation/download_commands.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

namespace korvel {

struct UserPlaylistAddition;
struct ScheduleChoice;

// The questions the row actions ask; each answers none when dismissed.
class DownloadRowQuestions {
public:
    using View = QPointer<QObject>;
    virtual ~DownloadRowQuestions() = default;
    // The note editor: the text as typed.
    virtual QCoro::Task<std::optional<QString>> askNote(View view, QString initial) = 0;
    // The add-to-playlist question: what was added.
    virtual QCoro::Task<std::optional<UserPlaylistAddition>> askPlaylist(View view, QList<qint64> ids) = 0;
    // The schedule question: the start and repeat.
    virtual QCoro::Task<std::optional<ScheduleChoice>> askSchedule(View view) = 0;
};

// The row actions that ask something first: a download's note, the
// playlist it goes into and its schedule. Each asks its question, stores
// the answer and tells the outcome while the asking view is still there.
class DownloadRowDialogs final {
public:
    using View = QPointer<QObject>;
    // Missing questions or commands throw std::invalid_argument naming them.
    DownloadRowDialogs(std::shared_ptr<DownloadRowQuestions> questions, std::shared_ptr<DownloadCommands> commands);

    // A failed save offers to open the editor again on the rejected text.
    static QCoro::Task<> editNote(DownloadRowDialogs dialogs, View view, qint64 id, QString initial);
    static QCoro::Task<> addToPlaylist(DownloadRowDialogs dialogs, View view, qint64 id);
    static QCoro::Task<> schedule(DownloadRowDialogs dialogs, View view, qint64 id);

private:
    std::shared_ptr<DownloadRowQuestions> m_questions;
    std::shared_ptr<DownloadCommands> m_commands;
};

// The toast text of downloads put into a playlist.
QString playlistAdditionText(const UserPlaylistAddition& added);

} // namespace korvel
