/*
 * Passes each row question of the home lists straight to its option sheet dialog and returns that
 * dialog's answer unchanged.
 */
#include "features/home/presentation/home_row_questions.h"

#include "features/download_runtime/domain/runtime/user_playlists.h"
#include "features/option_sheets/presentation/add_to_playlist_dialog.h"
#include "features/option_sheets/presentation/note_editor_dialog.h"
#include "features/option_sheets/presentation/schedule_picker_dialog.h"

namespace korvel {

QCoro::Task<std::optional<QString>> HomeRowQuestions::askNote(View view, QString initial) {
    return NoteEditorDialog::show(std::move(view), std::move(initial));
}

QCoro::Task<std::optional<UserPlaylistAddition>> HomeRowQuestions::askPlaylist(View view, QList<qint64> ids) {
    return AddToPlaylistDialog::show(std::move(view), m_playlists(), std::move(ids));
}

QCoro::Task<std::optional<ScheduleChoice>> HomeRowQuestions::askSchedule(View view) {
    // The clock is copied, not moved, because this object keeps it for the next time a schedule is
    // asked for.
    return SchedulePickerDialog::show(std::move(view), m_clock);
}

} // namespace korvel
