/*
 * Each coroutine here builds a dialog model, passes the texts to a QML dialog as initial
 * properties, waits for `runDialog` to finish and only then reads the result from the model. The
 * model belongs to the coroutine, so it is still there to be read after the wait.
 */
#include "features/command_bar/presentation/mixed_batch_questions.h"

#include "features/command_bar/presentation/confirm_choice_dialogs.h"
#include "features/command_bar/presentation/rename_pattern_dialog.h"

namespace korvel {

QCoro::Task<bool> askMixedBatchQuestion(QPointer<QObject> context, MixedBatchQuestion question)
{
    DialogModelPtr<ChoiceDialogModel> model(new ChoiceDialogModel(question.title, question.message, QString()));
    const QVariantMap properties{{QStringLiteral("objectName"), question.objectName},
                                 {QStringLiteral("lines"), question.lines},
                                 {QStringLiteral("cancelLabel"), question.cancelLabel},
                                 {QStringLiteral("cancelId"), question.cancelId},
                                 {QStringLiteral("confirmLabel"), question.confirmLabel},
                                 {QStringLiteral("confirmId"), question.confirmId}};
    auto running = runDialog(context, QStringLiteral("MixedBatchQuestionDialog.qml"), model.get(), properties);
    co_await std::move(running);
    // Compared with the fixed word "confirm", not with `question.confirmId`; any other answer, or
    // no answer at all, gives false.
    co_return model->answer() == std::optional<QString>(QStringLiteral("confirm"));
}

QCoro::Task<std::optional<QString>> askMixedBatchName(QPointer<QObject> context, QString title, QString current,
                                                      QString acceptLabel)
{
    DialogModelPtr<RenamePatternDialogModel> model(new RenamePatternDialogModel);
    QVariantMap properties{{QStringLiteral("title"), title}, {QStringLiteral("initialText"), current}};
    // An empty label is left out rather than passed as an empty string, which would replace the
    // dialog's own button text.
    if (!acceptLabel.isEmpty())
        properties.insert(QStringLiteral("acceptText"), acceptLabel);
    auto running = runDialog(context, QStringLiteral("MixedBatchNameDialog.qml"), model.get(), properties);
    co_await std::move(running);
    const std::optional<QString> name = model->pattern();
    co_return name;
}

} // namespace korvel
