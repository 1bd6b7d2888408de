/*
 * Asks the two playlist questions, a name and a delete confirmation, as coroutines. Each one
 * builds a model, shows its QML dialog over the caller's context, waits until the showing ends and
 * then reads the answer from the model. A dialog that closes without an answer leaves the model's
 * initial value: no name, or false.
 */
#include "features/home/presentation/playlist_dialogs.h"

namespace korvel {

namespace {

QUrl homeDialog(const QString& file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/") + file);
}

} // namespace

PlaylistNameDialogModel::PlaylistNameDialogModel(QString title, QString confirmLabel, QString initialText)
    : m_title(std::move(title))
    , m_confirmLabel(std::move(confirmLabel))
    , m_initialText(std::move(initialText)) {}

void PlaylistNameDialogModel::accept(const QString& text) {
    const QString name = text.trimmed();
    // Blank text is ignored and the dialog stays open; "  Road mix " ends it with "Road mix".
    if (name.isEmpty() || isFinished())
        return;
    // The answer is stored before finish(), because the waiting coroutine reads it once the dialog
    // has ended.
    m_name = name;
    finish();
}

void PlaylistDeleteDialogModel::confirm() {
    if (isFinished())
        return;
    m_confirmed = true;
    finish();
}

QCoro::Task<std::optional<QString>> askPlaylistName(QPointer<QObject> context, QString title,
                                                    QString confirmLabel, QString initialText) {
    DialogModelPtr<PlaylistNameDialogModel> model(
        new PlaylistNameDialogModel(std::move(title), std::move(confirmLabel), std::move(initialText)));
    auto showing = runDialogFrom(context, homeDialog(QStringLiteral("PlaylistNameDialog.qml")), model.get());
    co_await std::move(showing);
    // name() returns a reference into the model, so the value is copied while the model is still
    // held here.
    const std::optional<QString> name = model->name();
    co_return name;
}

QCoro::Task<bool> confirmPlaylistDelete(QPointer<QObject> context, QString playlistTitle) {
    DialogModelPtr<PlaylistDeleteDialogModel> model(new PlaylistDeleteDialogModel(std::move(playlistTitle)));
    auto showing =
        runDialogFrom(context, homeDialog(QStringLiteral("PlaylistDeleteDialog.qml")), model.get());
    co_await std::move(showing);
    const bool confirmed = model->confirmed();
    co_return confirmed;
}

} // namespace korvel
