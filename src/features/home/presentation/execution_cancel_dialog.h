#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/playlists/domain/playlist_execution_cancel_question.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// The question before the rest of an execution is cancelled: true only when
// the user confirmed; keeping it, Escape and a click outside all answer no.
class PlaylistExecutionCancelDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showPlaylistExecutionCancelConfirmation")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

public:
    // `posts`: the source counts posts, not items (TikTok, Instagram).
    PlaylistExecutionCancelDialogModel(PlaylistExecutionCancelQuestion question, bool posts);
    QString message() const;
    QString confirmLabel() const;
    bool confirmed() const { return m_confirmed; }
    Q_INVOKABLE void confirm();

private:
    PlaylistExecutionCancelQuestion m_question;
    bool m_posts;
    bool m_confirmed = false;
};

class PlaylistExecutionControls;

QCoro::Task<bool> showPlaylistExecutionCancelConfirmation(QPointer<QObject> context,
                                                          PlaylistExecutionCancelQuestion question, bool posts);
// An execution shown as one history row is cancelled without a question; a
// group asks with its counts, and nothing is asked or cancelled once nothing
// is left to stop.
QCoro::Task<bool> confirmPlaylistExecutionCancel(std::shared_ptr<PlaylistExecutionControls> repository,
                                                 QPointer<QObject> view, QString executionId);

} // namespace korvel
