/*
 * Keeps a note's text within its limit while it is edited, and returns it once the dialog ends.
 */
#include "features/option_sheets/presentation/note_editor_dialog.h"

#include "features/downloads/domain/state/note_text.h"

namespace korvel {

NoteEditorDialogModel::NoteEditorDialogModel(QString initial) : m_text(capNoteText(initial)) {}

int NoteEditorDialogModel::maximumLength() {
    return int(maxNoteLength);
}

void NoteEditorDialogModel::edit(const QString& proposed) {
    m_text = fitNoteEdit(m_text, proposed);
    // Told even when nothing changed: the field then shows more than was kept.
    Q_EMIT changed();
}

void NoteEditorDialogModel::save() {
    // A second save must not replace the result or finish twice.
    if (isFinished())
        return;
    // Stored before finishing, because show reads it once the dialog has ended.
    m_result = m_text;
    finish();
}

QCoro::Task<std::optional<QString>> NoteEditorDialog::show(QPointer<QObject> context, QString initial) {
    DialogModelPtr<NoteEditorDialogModel> model(new NoteEditorDialogModel(std::move(initial)));
    auto showing = runDialogFrom(context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/NoteEditorDialog.qml")),
                                 model.get());
    co_await std::move(showing);
    // Copied out while the model still exists, since the coroutine owns it.
    const std::optional<QString> result = model->result();
    co_return result;
}

} // namespace korvel
