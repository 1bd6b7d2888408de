/*
 * Asks for a rename pattern in a dialog and returns it trimmed, or nothing when the dialog ends
 * without an accepted text.
 */
#include "features/command_bar/presentation/rename_pattern_dialog.h"

namespace korvel {

void RenamePatternDialogModel::accept(const QString& text)
{
    const QString pattern = text.trimmed();
    // Blank input such as three spaces keeps the dialog open.
    if (pattern.isEmpty() || isFinished())
        return;
    m_pattern = pattern;
    finish();
}

QCoro::Task<std::optional<QString>> askRenamePattern(QPointer<QObject> context)
{
    DialogModelPtr<RenamePatternDialogModel> model(new RenamePatternDialogModel);
    auto showing = runDialog(context, QStringLiteral("RenamePatternDialog.qml"), model.get());
    co_await std::move(showing);
    const std::optional<QString> pattern = model->pattern();
    co_return pattern;
}

} // namespace korvel
