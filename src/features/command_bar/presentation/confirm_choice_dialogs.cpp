/*
 * Asks questions with named answers and turns the answer's text into a typed value.
 * showMissingSaveFolderDialog and askDeleteFiles each make a ChoiceDialogModel, hand it to
 * runDialog with a QML file and read the model's answer once that task is done. An unset answer
 * means the dialog ended without one. showClearDownloadsDialog only picks texts and leaves the
 * rest to askDeleteFiles.
 */
#include "features/command_bar/presentation/confirm_choice_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "features/command_bar/presentation/app_translate.h"

namespace korvel {

ChoiceDialogModel::ChoiceDialogModel(QString title, QString message, QString detail, QObject* parent)
    : DialogModel(parent), m_title(std::move(title)), m_message(std::move(message)), m_detail(std::move(detail))
{
}

void ChoiceDialogModel::answerWith(const QString& answer)
{
    // The first answer stands: a second call, such as from a double click, neither replaces it nor
    // finishes the dialog twice.
    if (isFinished())
        return;
    // Set before finish(), because the waiting function reads it once the dialog is over.
    m_answer = answer;
    finish();
}

QCoro::Task<std::optional<MissingSaveFolderChoice>> showMissingSaveFolderDialog(QPointer<QObject> context,
                                                                                QString path)
{
    DialogModelPtr<ChoiceDialogModel> model(new ChoiceDialogModel(
        appText(QStringLiteral("saveFolderRecovery.title")), appText(QStringLiteral("saveFolderRecovery.message")),
        path));
    auto showing = runDialog(context, QStringLiteral("MissingSaveFolderDialog.qml"), model.get());
    co_await std::move(showing);
    const std::optional<QString> answer = model->answer();
    // Dismissal stays distinct from cancelling here: it gives none, while the last line gives
    // MissingSaveFolderChoice::cancel.
    if (!answer)
        co_return std::nullopt;
    if (*answer == QLatin1String("recreate"))
        co_return MissingSaveFolderChoice::recreate;
    if (*answer == QLatin1String("useDefault"))
        co_return MissingSaveFolderChoice::useDefault;
    // Any other text counts as cancel, so an unknown answer never leads to a folder being
    // recreated.
    co_return MissingSaveFolderChoice::cancel;
}

QCoro::Task<std::optional<bool>> showClearDownloadsDialog(QPointer<QObject> context, ClearDownloadsKind kind,
                                                          int count)
{
    const bool failed = kind == ClearDownloadsKind::failed;
    return askDeleteFiles(
        context, appText(failed ? QStringLiteral("home.clearFailedTitle") : QStringLiteral("home.clearCompletedTitle")),
        AppLocalizations::trPlural(
            failed ? QStringLiteral("home.clearFailedMessage") : QStringLiteral("home.clearCompletedMessage"), count,
            {{QStringLiteral("count"), QString::number(count)}}),
        appText(QStringLiteral("downloads.deleteRecordOnly")), appText(QStringLiteral("downloads.deleteFileAndRecord")));
}

QCoro::Task<std::optional<bool>> askDeleteFiles(QPointer<QObject> context, QString title, QString message,
                                                QString keepLabel, QString deleteLabel)
{
    DialogModelPtr<ChoiceDialogModel> model(new ChoiceDialogModel(std::move(title), std::move(message), QString()));
    QVariantMap labels;
    labels.insert(QStringLiteral("keepLabel"), keepLabel);
    labels.insert(QStringLiteral("deleteLabel"), deleteLabel);
    auto showing = runDialog(context, QStringLiteral("ClearDownloadsDialog.qml"), model.get(), labels);
    co_await std::move(showing);
    const std::optional<QString> answer = model->answer();
    // Here dismissal and "cancel" both give none. Of the other texts only "deleteFiles" gives
    // true, so an unknown answer keeps the files.
    if (!answer || *answer == QLatin1String("cancel"))
        co_return std::nullopt;
    co_return *answer == QLatin1String("deleteFiles");
}

} // namespace korvel
